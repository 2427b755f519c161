/*
 * Plays the host's side of CLAP for tests: it loads a module, hands the plugin extension tables
 * that log what it asks for, and drives an instance through activation, processing, parameters and
 * state. The tables are plain C function pointers, so each callback finds its C++ object through a
 * pointer stored in the struct it is given. Calls on the wrong thread are not refused but
 * collected as violations, under a lock because they can come from several threads. A library must
 * be loaded before an instance is made from it and must outlive that instance. Preset discovery
 * runs apart from instances, straight from the library's factory.
 */
#include "hosts/clap-probe/clap_host.h"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace qclap {

using namespace quellar::clap;

// --- the module ----------------------------------------------------------------

tClapLibrary::~tClapLibrary() {
  // deinit is code inside the module, so it has to run before the unload. entry_ is set only after
  // a successful Load, which keeps deinit paired with an init that succeeded.
  if (entry_) entry_->deinit();
#if defined(_WIN32)
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
#else
  if (handle_) dlclose(handle_);
#endif
}

// On failure this fills *error, which must not be null, and returns false through the comma
// operator. A handle already opened stays in handle_ for the destructor to close. Meant for one
// call per object, as a second would overwrite the handle.
bool tClapLibrary::Load(const std::string& path, std::string* error) {
#if defined(_WIN32)
  handle_ = LoadLibraryA(path.c_str());
  if (!handle_) return *error = "cannot load " + path, false;
  entry_ = reinterpret_cast<const tPluginEntry*>(GetProcAddress(static_cast<HMODULE>(handle_), "clap_entry"));
#else
  // RTLD_NOW makes an unresolved symbol fail here, with a message, rather than at some later call;
  // RTLD_LOCAL keeps the module's symbols from serving other modules.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) return *error = dlerror(), false;
  entry_ = static_cast<const tPluginEntry*>(dlsym(handle_, "clap_entry"));
#endif
  if (!entry_) return *error = "no clap_entry in " + path, false;
  // Clearing entry_ here and on a failed init stops the destructor from calling deinit on an entry
  // that was never initialised.
  if (!VersionIsCompatible(entry_->clapVersion)) return *error = "not a CLAP 1.x module", entry_ = nullptr, false;
  if (!entry_->init(path.c_str())) return *error = "the entry's init failed", entry_ = nullptr, false;
  return true;
}

// --- the host --------------------------------------------------------------------

const tHostParams tClapHost::kParams = {
    [](const tHost* h, uint32_t) {
      // A call from the wrong thread is noted as a violation and still counted.
      Of(h).Expect(true, "params.rescan");
      ++Of(h).rescans;
    },
    [](const tHost* h, tId, uint32_t) { Of(h).Expect(true, "params.clear"); },
    [](const tHost* h) {
      // CLAP allows this request from any thread but the audio thread, hence the opposite check.
      Of(h).ExpectNotAudio("params.request_flush");
      ++Of(h).flushRequests;
    }};
const tHostLatency tClapHost::kLatency = {[](const tHost* h) {
  Of(h).Expect(true, "latency.changed");
  ++Of(h).latencyChanges;
}};
const tHostState tClapHost::kState = {[](const tHost* h) {
  Of(h).Expect(true, "state.mark_dirty");
  ++Of(h).dirtyMarks;
}};
const tHostThreadCheck tClapHost::kThreadCheck = {
    [](const tHost* h) { return std::this_thread::get_id() == Of(h).mainThread_.load(); },
    [](const tHost* h) { return std::this_thread::get_id() == Of(h).audioThread_.load(); }};
const tHostTimerSupport tClapHost::kTimers = {
    [](const tHost* h, uint32_t period, tId* id) {
      tClapHost& host = Of(h);
      host.Expect(true, "timer_support.register_timer");
      // Registering only records the period under a fresh id; no timer is started here.
      std::lock_guard<std::mutex> lock(host.lock_);
      *id = host.nextTimer_++;
      host.timers[*id] = period;
      return true;
    },
    [](const tHost* h, tId id) {
      tClapHost& host = Of(h);
      host.Expect(true, "timer_support.unregister_timer");
      std::lock_guard<std::mutex> lock(host.lock_);
      // False for an id that was never registered or is already gone.
      return host.timers.erase(id) == 1;
    }};
// Requests to resize, show or hide are refused, so a plugin under test has to cope with a host
// that says no.
const tHostGui tClapHost::kGui = {
    [](const tHost* h) { Of(h).Expect(true, "gui.resize_hints_changed"); },
    [](const tHost* h, uint32_t, uint32_t) { return Of(h).Expect(true, "gui.request_resize"), false; },
    [](const tHost* h) { return Of(h).Expect(true, "gui.request_show"), false; },
    [](const tHost* h) { return Of(h).Expect(true, "gui.request_hide"), false; },
    [](const tHost* h, bool) { Of(h).Expect(true, "gui.closed"); }};
const tHostPresetLoad tClapHost::kPresetLoad = {
    [](const tHost* h, uint32_t, const char*, const char* key, int32_t, const char*) {
      tClapHost& host = Of(h);
      host.Expect(true, "preset_load.on_error");
      std::lock_guard<std::mutex> lock(host.lock_);
      // A null key is logged as an empty string, so the list still gains one entry per call.
      host.presetErrors.push_back(key ? key : "");
    },
    [](const tHost* h, uint32_t, const char*, const char* key) {
      tClapHost& host = Of(h);
      host.Expect(true, "preset_load.loaded");
      std::lock_guard<std::mutex> lock(host.lock_);
      host.presetsLoaded.push_back(key ? key : "");
    }};

tClapHost::tClapHost() : mainThread_(std::this_thread::get_id()) {
  // The struct carries this object's address, so the host must stay where it is while a plugin
  // holds the pointer. The three request callbacks have no thread check because CLAP lets a plugin
  // make them from any thread.
  host_ = tHost{kVersion, this, "quellar clap test host", "Quellar Audio", "", "1.0",
                [](const tHost* h, const char* id) { return id ? Of(h).Extension(id) : nullptr; },
                [](const tHost* h) { ++Of(h).restartRequests; },
                [](const tHost* h) { ++Of(h).processRequests; },
                [](const tHost* h) {
                  // Counted before the hook runs, so the hook already sees its own request. It
                  // runs inside the plugin's call, on the plugin's thread.
                  ++Of(h).callbackRequests;
                  if (Of(h).onRequestCallback) Of(h).onRequestCallback();
                }};
}

// Only withholding needs a call: an id that was never mentioned counts as offered. Offering an id
// that has no table still yields null.
void tClapHost::Offer(const std::string& id, bool offered) { offered_[id] = offered; }

const void* tClapHost::Extension(const char* id) const {
  const auto it = offered_.find(id);
  if (it != offered_.end() && !it->second) return nullptr;
  const struct {
    const char* id;
    const void* table;
  } kTables[] = {{kExtParams, &kParams},       {kExtLatency, &kLatency},          {kExtState, &kState},
                 {kExtThreadCheck, &kThreadCheck}, {kExtTimerSupport, &kTimers}, {kExtGui, &kGui},
                 {kExtPresetLoad, &kPresetLoad}};
  // Compares the text, since the plugin's id strings live at other addresses than the host's.
  for (const auto& t : kTables)
    if (std::strcmp(id, t.id) == 0) return t.table;
  return nullptr;
}

// With mainThread false this checks nothing.
void tClapHost::Expect(bool mainThread, const char* what) {
  if (!mainThread || std::this_thread::get_id() == mainThread_.load()) return;
  std::lock_guard<std::mutex> lock(lock_);
  violations_.push_back(std::string(what) + " off the main thread");
}

void tClapHost::ExpectNotAudio(const char* what) {
  if (std::this_thread::get_id() != audioThread_.load()) return;
  std::lock_guard<std::mutex> lock(lock_);
  violations_.push_back(std::string(what) + " on the audio thread");
}

// Returns a copy made under the lock, so the caller can read it while callbacks go on adding.
std::vector<std::string> tClapHost::Violations() const {
  std::lock_guard<std::mutex> lock(lock_);
  return violations_;
}

// --- event lists -------------------------------------------------------------------

namespace {

// Presents parameter changes as a CLAP input event list. The list points back at this object and
// into its vector, so it must not be copied or moved while in use. Events keep the order given,
// and CLAP wants them sorted by time, so callers must pass changes in that order.
struct tInputList {
  std::vector<tEventParamValue> events;
  tInputEvents list;
  explicit tInputList(const std::vector<tParamChange>& changes) {
    for (const tParamChange& c : changes) {
      tEventParamValue e{};
      e.header = {sizeof e, c.time, kCoreEventSpace, kEventParamValue, 0};
      e.paramId = c.id;
      // -1 is CLAP's wildcard: the change applies to the parameter as a whole, not to one note,
      // port, channel or key.
      e.noteId = -1;
      e.portIndex = e.channel = e.key = -1;
      e.value = c.value;
      events.push_back(e);
    }
    list = {this, [](const tInputEvents* l) { return static_cast<uint32_t>(Self(l).events.size()); },
            [](const tInputEvents* l, uint32_t i) -> const tEventHeader* {
              return i < Self(l).events.size() ? &Self(l).events[i].header : nullptr;
            }};
  }
  static tInputList& Self(const tInputEvents* l) { return *static_cast<tInputList*>(l->ctx); }
};

// Collects the events a plugin sends. With a null sent it refuses each one, which lets a test act
// as a host whose queue is full. Like the input list, it is tied to its address by the context
// pointer.
struct tOutputList {
  std::vector<tSentEvent>* sent;
  tOutputEvents list;
  explicit tOutputList(std::vector<tSentEvent>* s) : sent(s) {
    list = {this, [](const tOutputEvents* l, const tEventHeader* e) {
              auto& self = *static_cast<tOutputList*>(l->ctx);
              if (!self.sent || !e) return self.sent != nullptr;
              // An event of another type, or one too short for its type, is still recorded, but
              // with an invalid id and value 0.
              tSentEvent out{e->type, e->time, kInvalidId, 0.0};
              // The size is checked before the cast so that a short event is not read past its
              // end.
              if (e->type == kEventParamValue && e->size >= sizeof(tEventParamValue)) {
                const auto& v = reinterpret_cast<const tEventParamValue&>(*e);
                out.paramId = v.paramId, out.value = v.value;
              } else if ((e->type == kEventParamGestureBegin || e->type == kEventParamGestureEnd) &&
                         e->size >= sizeof(tEventParamGesture)) {
                out.paramId = reinterpret_cast<const tEventParamGesture&>(*e).paramId;
              }
              self.sent->push_back(out);
              return true;
            }};
  }
};

// Valid only once beginPreset has added a record, because back() needs a non-empty list.
tDiscoveredPreset& LastPreset(const tPresetMetadataReceiver* r) {
  return static_cast<tDiscovery*>(r->receiverData)->presets.back();
}

}  // namespace

// --- the instance --------------------------------------------------------------------

tClapInstance::tClapInstance(const tClapLibrary& library, tClapHost& host, const char* pluginId) : host_(host) {
  const auto* factory = static_cast<const tPluginFactory*>(library.Factory(kPluginFactoryId));
  if (!factory) return;
  plugin_ = factory->createPlugin(factory, host.Host(), pluginId);
  if (plugin_ && !plugin_->init(plugin_)) {
    plugin_->destroy(plugin_);
    plugin_ = nullptr;
  }
}

tClapInstance::~tClapInstance() {
  if (!plugin_) return;
  // Undoes the start in reverse, as CLAP demands: stop processing, deactivate, destroy. The flags
  // skip steps that were never reached or were already undone.
  if (processing_) StopProcessing();
  if (active_) Deactivate();
  plugin_->destroy(plugin_);
}

bool tClapInstance::Activate(double rate, uint32_t maxFrames) {
  // The smallest block is announced as 1 frame, so Process may be given any length from 1 to
  // maxFrames.
  active_ = plugin_->activate(plugin_, rate, 1, maxFrames);
  return active_;
}
void tClapInstance::Deactivate() {
  plugin_->deactivate(plugin_);
  active_ = false;
}
bool tClapInstance::StartProcessing() {
  // The calling thread becomes the audio thread before the plugin hears of it, so callbacks made
  // during startProcessing are already judged by it. When a test starts from the main thread, that
  // thread counts as both.
  host_.SetAudioThread(std::this_thread::get_id());
  processing_ = plugin_->startProcessing(plugin_);
  return processing_;
}
void tClapInstance::StopProcessing() {
  plugin_->stopProcessing(plugin_);
  processing_ = false;
}

// Runs one block with a single stereo port each way, so in and out must each hold two channel
// pointers of at least frames samples.
int32_t tClapInstance::Process(float* const* in, float* const* out, uint32_t frames,
                               const std::vector<tParamChange>& changes, std::vector<tSentEvent>* sent) {
  tInputList inEvents(changes);
  tOutputList outEvents(sent);
  tAudioBuffer inBuffer{const_cast<float**>(in), nullptr, 2, 0, 0};
  tAudioBuffer outBuffer{const_cast<float**>(out), nullptr, 2, 0, 0};
  // -1 says that no steady time is known, and the null transport that the host is free-running.
  const tProcess p{-1, frames, nullptr, &inBuffer, &outBuffer, 1, 1, &inEvents.list, &outEvents.list};
  return plugin_->process(plugin_, &p);
}

// Delivers changes and collects replies without any audio, through the same two lists as Process.
void tClapInstance::Flush(const std::vector<tParamChange>& changes, std::vector<tSentEvent>* sent) {
  tInputList inEvents(changes);
  tOutputList outEvents(sent);
  Extension<tPluginParams>(kExtParams)->flush(plugin_, &inEvents.list, &outEvents.list);
}

double tClapInstance::Value(tId id) const {
  // An absurd start value makes a getValue that wrote nothing stand out in a test, since its
  // return value is not looked at.
  double v = -1e300;
  Extension<tPluginParams>(kExtParams)->getValue(plugin_, id, &v);
  return v;
}

std::string tClapInstance::Text(tId id, double value) const {
  char text[256] = {};
  if (!Extension<tPluginParams>(kExtParams)->valueToText(plugin_, id, value, text, sizeof text)) return "(none)";
  return text;
}

std::string tClapInstance::SaveState() const {
  std::string bytes;
  tOutputStream stream{&bytes, [](const tOutputStream* s, const void* buffer, uint64_t size) -> int64_t {
                         // Accepts each write whole, however the plugin splits its state, and
                         // reports the full size back.
                         static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(buffer), size);
                         return static_cast<int64_t>(size);
                       }};
  if (!Extension<tPluginState>(kExtState)->save(plugin_, &stream)) return "(refused)";
  return bytes;
}

// Feeds the state in reads of at most piece bytes, to show whether the plugin loops until the end.
// Ten bytes with piece 4 arrive as 4, 4 and 2 if it asks for plenty, then 0, which means end of
// stream. A piece of 0 looks like an empty state.
bool tClapInstance::LoadState(const std::string& bytes, size_t piece) const {
  struct tReader {
    const std::string& bytes;
    size_t pos, piece;
  } reader{bytes, 0, piece};
  tInputStream stream{&reader, [](const tInputStream* s, void* buffer, uint64_t size) -> int64_t {
                        auto& r = *static_cast<tReader*>(s->ctx);
                        const size_t n = std::min<size_t>({static_cast<size_t>(size), r.piece, r.bytes.size() - r.pos});
                        std::memcpy(buffer, r.bytes.data() + r.pos, n);
                        r.pos += n;
                        return static_cast<int64_t>(n);
                      }};
  return Extension<tPluginState>(kExtState)->load(plugin_, &stream);
}

// --- preset discovery ------------------------------------------------------------------

bool DiscoverPresets(const tClapLibrary& library, const char* factoryId, tDiscovery* out, std::string* error) {
  // Each provider goes through create, init, metadata and destroy in turn. Results are appended to
  // *out, so whatever was found before an error stays there.
  const auto* factory = static_cast<const tPresetDiscoveryFactory*>(library.Factory(factoryId));
  if (!factory) return *error = "no preset-discovery factory", false;
  for (uint32_t i = 0; i < factory->count(factory); ++i) {
    const tPresetProviderDescriptor* d = factory->getDescriptor(factory, i);
    if (!d) return *error = "no descriptor", false;
    tPresetIndexer indexer{kVersion, "quellar clap test host", "", "", "1.0", out, nullptr, nullptr, nullptr, nullptr};
    indexer.declareFiletype = [](const tPresetIndexer*, const tPresetFiletype*) { return true; };
    indexer.declareLocation = [](const tPresetIndexer* x, const tPresetLocation* l) {
      static_cast<tDiscovery*>(x->indexerData)
          ->locations.push_back({l->flags, l->kind, l->name ? l->name : "", l->location != nullptr});
      return true;
    };
    indexer.declareSoundpack = [](const tPresetIndexer*, const void*) { return true; };
    indexer.getExtension = [](const tPresetIndexer*, const char*) -> const void* { return nullptr; };
    const tPresetProvider* provider = factory->create(factory, &indexer, d->id);
    if (!provider) return *error = "the provider was not created", false;
    const bool initOk = provider->init(provider);
    tPresetMetadataReceiver receiver{};
    receiver.receiverData = out;
    receiver.onError = [](const tPresetMetadataReceiver*, int32_t, const char*) {};
    // Opens a new record; the callbacks that follow fill in the last one, so the provider has to
    // call this first for each preset.
    receiver.beginPreset = [](const tPresetMetadataReceiver* r, const char* name, const char* key) {
      static_cast<tDiscovery*>(r->receiverData)->presets.push_back({name ? name : "", key ? key : "", "", "", "", 0});
      return true;
    };
    receiver.addPluginId = [](const tPresetMetadataReceiver* r, const tUniversalPluginId* id) {
      LastPreset(r).pluginAbi = id->abi, LastPreset(r).pluginId = id->id;
    };
    receiver.setSoundpackId = [](const tPresetMetadataReceiver*, const char*) {};
    receiver.setFlags = [](const tPresetMetadataReceiver* r, uint32_t flags) { LastPreset(r).flags = flags; };
    receiver.addCreator = [](const tPresetMetadataReceiver*, const char*) {};
    receiver.setDescription = [](const tPresetMetadataReceiver* r, const char* text) {
      LastPreset(r).description = text ? text : "";
    };
    receiver.setTimestamps = [](const tPresetMetadataReceiver*, tTimestamp, tTimestamp) {};
    receiver.addFeature = [](const tPresetMetadataReceiver*, const char*) {};
    receiver.addExtraInfo = [](const tPresetMetadataReceiver*, const char*, const char*) {};
    if (initOk)
      for (const tDiscoveredLocation& l : std::vector<tDiscoveredLocation>(out->locations))
        out->metadataOk = provider->getMetadata(provider, l.kind, nullptr, &receiver);
    // Destroyed before the init result is acted on, so a provider that failed is released too, and
    // while the indexer it was given still exists.
    provider->destroy(provider);
    if (!initOk) return *error = "the provider's init failed", false;
  }
  return true;
}

}  // namespace qclap
