/*
 * Turns the C function pointers a host calls into member calls on the instance behind pluginData.
 * Nearly every function goes through Route, which sets the floating-point guard, finds the
 * instance and stops exceptions at the C boundary; those that need no instance answer with
 * constants. The functions are gathered in constant tables shared by all instances.
 * PluginInterface hands out the main table, and the host reaches the others through GetExtension.
 */
#include "formats/clap/clap_dispatch.h"

#include <cstring>

#include "formats/clap/clap_identity.h"
#include "formats/clap/clap_plugin.h"
#include "platform/os/fpu_guard.h"

namespace quellar::clap {

namespace {

// Routes one call: the instance's member under the FP guard, `fallback` for a
// null plug-in or when the member throws.
template <typename R, typename F>
R Route(const tPlugin* plugin, R fallback, F&& call) noexcept {
  // Made before anything else and undone on return, so it spans the member's whole run, including
  // an exception's way out.
  os::tFpuGuard guard;
  if (!plugin || !plugin->pluginData) return fallback;
  try {
    // R comes from the fallback alone and the member's result is converted to it, so the fallback
    // must have the exact return type.
    return call(*TClapPlugin::Of(plugin));
  } catch (...) {
    // An exception must not pass into the host's C code, and leaving a noexcept function with one
    // would end the process.
    return fallback;
  }
}
template <typename F>
void RouteVoid(const tPlugin* plugin, F&& call) noexcept {
  // The dummy 0 lets void members share Route. A member that throws is simply cut short, and the
  // host is not told.
  Route(plugin, 0, [&](TClapPlugin& p) {
    call(p);
    return 0;
  });
}

// --- the plug-in ---
bool Init(const tPlugin* p) {
  return Route(p, false, [](TClapPlugin& x) { return x.Init(); });
}
void Destroy(const tPlugin* p) {
  // Route touches the instance no more after the call, and the guard lives on the stack, so the
  // object can be deleted from within.
  RouteVoid(p, [](TClapPlugin& x) { delete &x; });
}
bool Activate(const tPlugin* p, double rate, uint32_t minFrames, uint32_t maxFrames) {
  return Route(p, false, [&](TClapPlugin& x) { return x.Activate(rate, minFrames, maxFrames); });
}
void Deactivate(const tPlugin* p) {
  RouteVoid(p, [](TClapPlugin& x) { x.Deactivate(); });
}
bool StartProcessing(const tPlugin* p) {
  return Route(p, false, [](TClapPlugin& x) { return x.StartProcessing(); });
}
void StopProcessing(const tPlugin* p) {
  RouteVoid(p, [](TClapPlugin& x) { x.StopProcessing(); });
}
void Reset(const tPlugin* p) {
  RouteVoid(p, [](TClapPlugin& x) { x.Reset(); });
}
int32_t Process(const tPlugin* p, const tProcess* process) {
  // The braces make R int32_t; a bare kProcessError would make it the enum, to which Process's
  // integer does not convert. A null process is answered before it is dereferenced.
  return Route(p, int32_t{kProcessError},
               [&](TClapPlugin& x) { return process ? x.Process(*process) : int32_t{kProcessError}; });
}
void OnMainThread(const tPlugin* p) {
  RouteVoid(p, [](TClapPlugin& x) { x.OnMainThread(); });
}

// --- audio ports: one stereo input, one stereo output, processed in place ---
uint32_t PortCount(const tPlugin*, bool) { return 1; }
bool PortGet(const tPlugin*, uint32_t index, bool isInput, tAudioPortInfo* info) {
  if (index != 0 || !info) return false;
  *info = tAudioPortInfo{};
  // Input is 0 and output 1, and each names the other as its pair below, so the host may pass one
  // buffer for both.
  info->id = isInput ? 0 : 1;
  // The literals are far shorter than the 256 bytes of name.
  std::strcpy(info->name, isInput ? "Stereo in" : "Stereo out");
  info->flags = kAudioPortIsMain;
  info->channelCount = 2;
  info->portType = kPortStereo;
  info->inPlacePair = isInput ? 1 : 0;
  return true;
}
// Filled by position, like all the tables here: the order must be that of the struct's members,
// and two functions of the same type could be swapped unnoticed.
const tPluginAudioPorts kAudioPorts = {PortCount, PortGet};

// --- parameters ---
uint32_t ParamCount(const tPlugin*) { return kParameterCount; }
bool ParamInfo(const tPlugin* p, uint32_t index, tParamInfo* info) {
  return Route(p, false, [&](TClapPlugin& x) { return x.ParamInfo(index, info); });
}
bool ParamValue(const tPlugin* p, tId id, double* value) {
  return Route(p, false, [&](TClapPlugin& x) { return x.ParamValue(id, value); });
}
bool ParamText(const tPlugin* p, tId id, double value, char* text, uint32_t capacity) {
  return Route(p, false, [&](TClapPlugin& x) { return x.ParamText(id, value, text, capacity); });
}
bool ParamOfText(const tPlugin* p, tId id, const char* text, double* value) {
  return Route(p, false, [&](TClapPlugin& x) { return x.ParamOfText(id, text, value); });
}
void ParamFlush(const tPlugin* p, const tInputEvents* in, const tOutputEvents* out) {
  RouteVoid(p, [&](TClapPlugin& x) { x.Flush(in, out); });
}
const tPluginParams kParams = {ParamCount, ParamInfo, ParamValue, ParamText, ParamOfText, ParamFlush};

// --- latency, state, render, presets ---
uint32_t LatencyGet(const tPlugin* p) {
  // The u makes R unsigned, as the return type is. Without an instance the latency reads 0.
  return Route(p, 0u, [](TClapPlugin& x) { return x.Latency(); });
}
const tPluginLatency kLatency = {LatencyGet};

bool StateSave(const tPlugin* p, const tOutputStream* stream) {
  // The null test comes first, so the stream is dereferenced only if there is one.
  return Route(p, false, [&](TClapPlugin& x) { return stream && x.SaveState(*stream); });
}
bool StateLoad(const tPlugin* p, const tInputStream* stream) {
  return Route(p, false, [&](TClapPlugin& x) { return stream && x.LoadState(*stream); });
}
const tPluginState kState = {StateSave, StateLoad};

// False leaves the host free to render faster than real time.
bool HardRealtime(const tPlugin*) { return false; }
bool RenderSet(const tPlugin* p, int32_t mode) {
  return Route(p, false, [&](TClapPlugin& x) { return x.SetRenderMode(mode); });
}
const tPluginRender kRender = {HardRealtime, RenderSet};

bool PresetFromLocation(const tPlugin* p, uint32_t kind, const char* location, const char* key) {
  // Arguments pass through untested, and location may rightly be null for presets inside the
  // plug-in.
  return Route(p, false, [&](TClapPlugin& x) { return x.LoadPreset(kind, location, key); });
}
const tPluginPresetLoad kPresetLoad = {PresetFromLocation};

// --- editor ---
bool GuiApiSupported(const tPlugin* p, const char* api, bool floating) {
  return Route(p, false, [&](TClapPlugin& x) { return x.Gui().IsApiSupported(api, floating); });
}
bool GuiPreferredApi(const tPlugin* p, const char** api, bool* floating) {
  return Route(p, false, [&](TClapPlugin& x) { return x.Gui().GetPreferredApi(api, floating); });
}
bool GuiCreate(const tPlugin* p, const char* api, bool floating) {
  // Create and SetParent ask for the main thread first; on any other the call fails before the
  // editor is touched.
  return Route(p, false, [&](TClapPlugin& x) { return x.OnMainThreadNow() && x.Gui().Create(api, floating); });
}
void GuiDestroy(const tPlugin* p) {
  RouteVoid(p, [](TClapPlugin& x) { x.Gui().Destroy(); });
}
bool GuiSetScale(const tPlugin*, double) { return false; }  // fixed pixels: the host may scale
bool GuiGetSize(const tPlugin* p, uint32_t* width, uint32_t* height) {
  return Route(p, false, [&](TClapPlugin& x) { return x.Gui().GetSize(width, height); });
}
// Sizes are still answered by the members below, as a host may ask for them regardless.
bool GuiCanResize(const tPlugin*) { return false; }
bool GuiResizeHints(const tPlugin* p, tGuiResizeHints* hints) {
  return Route(p, false, [&](TClapPlugin& x) { return x.Gui().GetResizeHints(hints); });
}
bool GuiAdjustSize(const tPlugin* p, uint32_t* width, uint32_t* height) {
  return Route(p, false, [&](TClapPlugin& x) { return x.Gui().AdjustSize(width, height); });
}
bool GuiSetSize(const tPlugin* p, uint32_t width, uint32_t height) {
  return Route(p, false, [&](TClapPlugin& x) { return x.Gui().SetSize(width, height); });
}
bool GuiSetParent(const tPlugin* p, const tWindow* window) {
  return Route(p, false, [&](TClapPlugin& x) { return x.OnMainThreadNow() && x.Gui().SetParent(window); });
}
bool GuiSetTransient(const tPlugin*, const tWindow*) { return false; }  // embedded only
void GuiSuggestTitle(const tPlugin*, const char*) {}
bool GuiShow(const tPlugin* p) {
  return Route(p, false, [](TClapPlugin& x) { return x.Gui().Show(); });
}
bool GuiHide(const tPlugin* p) {
  return Route(p, false, [](TClapPlugin& x) { return x.Gui().Hide(); });
}
// The 15 entries run row by row in the order of tPluginGui. GuiSetScale and GuiCanResize are
// constant refusals, but still need their places, since a host may call any entry.
const tPluginGui kGui = {GuiApiSupported, GuiPreferredApi, GuiCreate,     GuiDestroy,  GuiSetScale,
                         GuiGetSize,      GuiCanResize,    GuiResizeHints, GuiAdjustSize, GuiSetSize,
                         GuiSetParent,    GuiSetTransient, GuiSuggestTitle, GuiShow,    GuiHide};

void OnTimer(const tPlugin* p, tId timer) {
  RouteVoid(p, [&](TClapPlugin& x) { x.Gui().OnTimer(timer); });
}
const tPluginTimerSupport kTimerSupport = {OnTimer};

// Needs no instance, so it does without Route and answers the same for each plug-in.
const void* GetExtension(const tPlugin*, const char* id) {
  if (!id) return nullptr;
  // The list is built anew per call, but the tables it points to have static lifetime, so the
  // result stays valid. Each id must stand beside the table of its own struct, as void* hides a
  // mismatch.
  const struct {
    const char* id;
    const void* table;
  } kExtensions[] = {
      {kExtAudioPorts, &kAudioPorts}, {kExtParams, &kParams},       {kExtLatency, &kLatency},
      {kExtState, &kState},           {kExtRender, &kRender},       {kExtGui, &kGui},
      {kExtTimerSupport, &kTimerSupport}, {kExtPresetLoad, &kPresetLoad}, {kExtPresetLoadDraft, &kPresetLoad},
  };
  // Compares text, not pointers, since the id is the host's own string. Both preset ids lead to
  // the same table.
  for (const auto& e : kExtensions)
    if (std::strcmp(id, e.id) == 0) return e.table;
  // Null tells the host that the extension is not supported, as for clap.posix-fd-support.
  return nullptr;
}

}  // namespace

// Returned by value: the host works with a pointer to it, so the caller must keep the copy at a
// fixed address for as long as the plug-in lives. pluginData has to be what TClapPlugin::Of
// expects.
tPlugin PluginInterface(void* pluginData) {
  return tPlugin{&kDescriptor, pluginData, Init,    Destroy,      Activate,     Deactivate,
                 StartProcessing, StopProcessing, Reset, Process, GetExtension, OnMainThread};
}

}  // namespace quellar::clap
