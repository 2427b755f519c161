// A small stereo plug-in for testing the validator itself: a delayed gain (64 samples,
// Gain 0.5 = unity) that is clean by default and misbehaves on request. VV_TEST_FAULT
// holds a comma-separated list of faults, read when the library loads and when an
// instance is created; each one should make a particular validator case fail.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <X11/Xlib.h>

#include "formats/vst2/vst2_abi.h"

namespace {

// Wraps both the list and the name in commas, so that only a whole entry matches: "lock,sleep"
// becomes ",lock,sleep,", which holds ",lock," but not ",loc,". Blanks are not trimmed, so "lock,
// sleep" turns on lock alone. An unset variable turns everything off.
bool Fault(const char* name) {
  const char* list = std::getenv("VV_TEST_FAULT");
  if (!list) return false;
  const std::string all = std::string(",") + list + ",";
  return all.find(std::string(",") + name + ",") != std::string::npos;
}

constexpr int kDelay = 64;
// Process-wide, so with "shared" on, the output of one instance depends on how many samples the
// others have processed.
std::atomic<uint64_t> g_shared{0};
std::mutex g_mutex;
int g_unguarded = 0;  // written by every instance without a lock when "race" is on

// The flags read the environment when the struct is built, and tPlugin holds one by value, so an
// instance keeps the faults that were set at its creation.
struct tFaults {
  bool overrun = Fault("overrun"), lost = Fault("lost"), alloc = Fault("alloc"), lock = Fault("lock"),
       nan = Fault("nan"), subnormal = Fault("subnormal"), latency = Fault("latency"), crash = Fault("crash"),
       shared = Fault("shared"), leak = Fault("leak"), accumulate = Fault("accumulate"), text = Fault("text"),
       opcode = Fault("opcode"), hang = Fault("hang"), sticky = Fault("sticky"), slow = Fault("slow"),
       sleep = Fault("sleep"), race = Fault("race"), heap = Fault("heap"), cast = Fault("cast"),
       lazyEditor = Fault("lazyeditor"), focus = Fault("focus"), offset = Fault("offset"), noClose = Fault("noclose"),
       blankEditor = Fault("blankeditor"), xError = Fault("xerror");
};

// A 200 x 100 editor: a bar as wide as the gain, drawn in idle on its own connection.
struct tEditor {
  // Refers to the faults of the owning tPlugin, which must outlive the editor.
  const tFaults& faults;
  vst2::ERect rect{0, 0, 100, 200};
  Display* dpy = nullptr;
  Window win = 0;
  // Gain at the last drawing; -1 marks a fresh window, so that the next idle sees a change for any
  // gain from 0 to 1.
  float shown = -1.0f;
  int pending = 0;  // idles since the gain changed
  bool dirty = false;

  explicit tEditor(const tFaults& f) : faults(f) {}
  // The window has to go before the connection it was made on. This also covers a host that closes
  // the effect with the editor still open.
  ~tEditor() {
    Close();
    if (dpy) XCloseDisplay(dpy);
  }
  // The connection is opened on first use and kept across Close, while a window left from an
  // earlier Open is closed first. Returns false for a null parent or when no display can be
  // opened.
  bool Open(Window parent) {
    if (!parent) return false;
    if (!dpy) dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    if (win) Close();
    const int screen = DefaultScreen(dpy);
    const int at = faults.offset ? 10 : 0;
    win = XCreateSimpleWindow(dpy, parent, at, at, 200, 100, 0, BlackPixel(dpy, screen), WhitePixel(dpy, screen));
    XSelectInput(dpy, win, ExposureMask);
    XMapWindow(dpy, win);
    if (faults.focus) XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
    if (faults.xError) XDestroyWindow(dpy, static_cast<Window>(0x1fffff1));
    // The round trip makes the server handle the requests above, and hands any X error they raised
    // to the error handler, before the host gets control back.
    XSync(dpy, False);
    shown = -1.0f;
    return true;
  }
  // Does nothing when no window is open, so a second call is harmless. With "noclose" the window
  // stays on the server although win is forgotten.
  void Close() {
    if (!win) return;
    if (!faults.noClose) XDestroyWindow(dpy, win);
    XSync(dpy, False);  // gone before the host may destroy the parent
    win = 0;
  }
  void Idle(float gain) {
    if (!win) return;
    // XNextEvent blocks on an empty queue, so XPending is asked before each read.
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == Expose) dirty = true;
    }
    // The short circuit counts only idles in which the gain differs from the drawn one. Normally
    // the first such idle redraws; with "lazyeditor" it is the third, unless an Expose event comes
    // sooner.
    if (gain != shown && ++pending >= (faults.lazyEditor ? 3 : 1)) dirty = true;
    if (!dirty || faults.blankEditor) return;
    const int screen = DefaultScreen(dpy);
    GC gc = DefaultGC(dpy, screen);
    XSetForeground(dpy, gc, WhitePixel(dpy, screen));
    XFillRectangle(dpy, win, gc, 0, 0, 200, 100);
    XSetForeground(dpy, gc, BlackPixel(dpy, screen));
    // SetParameter stores the gain unclamped, so it is limited here before it becomes a width: 0.5
    // gives 100 pixels, 1.7 gives 200.
    XFillRectangle(dpy, win, gc, 0, 20, static_cast<unsigned>(std::min(1.0f, std::max(0.0f, gain)) * 200.0f), 60);
    XFlush(dpy);
    shown = gain;
    pending = 0;
    dirty = false;
  }
};

// The AEffect handed to the host is a member, and its object field points back here, so both end
// together at effClose. The faults must stay declared before the editor, which is built with a
// reference to them.
struct tPlugin {
  vst2::AEffect effect{};
  tFaults faults;
  std::atomic<float> gain{0.5f};
  tEditor editor{faults};
  float line[2][kDelay] = {};
  int pos = 0;
  float sticky = 0.0f;
  // Counts over the life of the instance and is not reset on suspend, so "nan" strikes once, at
  // sample 1000, on both channels.
  uint64_t produced = 0;
  uint64_t blocks = 0;
  char* leaked = nullptr;

  // Serves both audio entries: with adding the result is mixed into out, otherwise it replaces
  // what is there.
  void Run(float** in, float** out, int32_t frames, bool adding) {
    if (faults.crash && frames == 3) *static_cast<volatile int*>(nullptr) = 0;
    if (faults.alloc) {
      // The volatile pointer keeps the compiler from dropping the unused malloc and free pair.
      void* volatile p = std::malloc(32);
      std::free(p);
    }
    // The guard lives only for this statement, so the mutex is taken and released at once.
    if (faults.lock) std::lock_guard<std::mutex> guard(g_mutex);
    // Fires in blocks 99, 199 and so on. clock() measures the CPU time of the process, so the loop
    // really computes instead of waiting.
    if (faults.slow && blocks % 100 == 99) {  // burns 20 ms of CPU now and then
      const clock_t until = clock() + CLOCKS_PER_SEC / 50;
      while (clock() < until) {
      }
    }
    if (faults.sleep && blocks % 100 == 99) usleep(1000);
    if (faults.race) g_unguarded = g_unguarded + frames;
    ++blocks;
    const float g = 2.0f * gain.load(std::memory_order_relaxed);
    // With "lost", a block of 64 writes 63 samples and leaves the last one of each channel as the
    // host filled it. The delay line also advances by 63 only.
    const int written = faults.lost && frames > 0 ? frames - 1 : frames;
    for (int i = 0; i < written; ++i) {
      for (int ch = 0; ch < 2; ++ch) {
        float x = in[ch][i];
        // For finite input this adds zero. Once a NaN or an infinity has come in, sticky stays
        // non-finite and turns each later x into NaN, as suspending clears only the delay line.
        if (faults.sticky) sticky = sticky * 0.5f + x, x += sticky * 0.0f;
        // Reading the slot before overwriting it yields the sample from 64 frames ago. Both
        // channels share pos, so it moves on only after the channel loop.
        float y = line[ch][pos] * g;
        line[ch][pos] = x;
        if (!faults.subnormal && std::fabs(y) < 1e-30f) y = 0.0f;
        if (faults.nan && produced == 1000) y = NAN;
        if (faults.shared) y += static_cast<float>(g_shared.fetch_add(1) % 7) * 1e-3f;
        if (adding && !faults.accumulate)
          out[ch][i] += y;
        else
          out[ch][i] = y;
      }
      pos = (pos + 1) % kDelay;
      ++produced;
    }
    if (faults.overrun) out[1][frames] = 0.0f;
  }
};

tPlugin* Self(vst2::AEffect* e) { return static_cast<tPlugin*>(e->object); }

// strncpy adds no terminator when the text fills the limit, so a text has to be shorter than its
// limit. Shorter ones are padded with zeros: "Gain" with limit 8 writes four letters and four zero
// bytes.
void Copy(void* ptr, const char* text, size_t limit) {
  if (ptr) std::strncpy(static_cast<char*>(ptr), text, limit);
}

intptr_t Dispatch(vst2::AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  tPlugin* p = Self(e);
  switch (opcode) {
    // The AEffect is part of the deleted object, so the host's pointer is dead after this.
    case vst2::effClose: delete p; return 1;
    case vst2::effMainsChanged:
      // Clearing on suspend keeps old audio from coming out after the next resume.
      if (value == 0) std::memset(p->line, 0, sizeof p->line);
      return 0;
    case vst2::effGetParamName:
      if (index == 0) Copy(ptr, "Gain", 8);
      return 0;
    case vst2::effGetParamLabel:
      if (index == 0) Copy(ptr, "", 8);
      return 0;
    case vst2::effGetParamDisplay:
      if (index != 0) return 0;
      if (!ptr) return 0;
      if (p->faults.text) {
        std::memset(ptr, 'x', 100);
        static_cast<char*>(ptr)[100] = 0;
      } else {
        // Writes at most 8 characters and the terminator. Gain 0.5 shows as 1.00000, the linear
        // factor that Run applies.
        std::snprintf(static_cast<char*>(ptr), 9, "%.5f", static_cast<double>(2.0f * p->gain.load()));
      }
      return 0;
    case vst2::effGetEffectName: Copy(ptr, "vv test plug-in", 32); return 1;
    case vst2::effGetVendorString:
      while (p->faults.hang) pause();
      Copy(ptr, "vst2-validate", 64);
      return 1;
    case vst2::effGetVstVersion:
      if (p->faults.heap) {
        char* volatile bytes = new char[8];
        bytes[index & 15] = 1;  // past the end for most indices
        delete[] bytes;
      }
      return vst2::kVstVersion;
    case vst2::effGetPlugCategory: return vst2::kPlugCategEffect;
    case 200: return p->faults.opcode ? 1 : 0;
    case vst2::effEditGetRect:
      // Hands out a pointer to a member, valid until effClose.
      if (ptr) *static_cast<vst2::ERect**>(ptr) = &p->editor.rect;
      return 1;
    case vst2::effEditOpen: return p->editor.Open(reinterpret_cast<Window>(ptr)) ? 1 : 0;
    case vst2::effEditClose: p->editor.Close(); return 0;
    case vst2::effEditIdle: p->editor.Idle(p->gain.load()); return 0;
    default: return 0;
  }
}

void Process(vst2::AEffect* e, float** in, float** out, int32_t n) { Self(e)->Run(in, out, n, true); }
void Replacing(vst2::AEffect* e, float** in, float** out, int32_t n) { Self(e)->Run(in, out, n, false); }
volatile int g_castSink = 0;

void SetParameter(vst2::AEffect* e, int32_t index, float v) {
  if (Self(e)->faults.cast) g_castSink = static_cast<int>(v * 1e10f);  // overflows for large values
  if (index == 0 && !std::isnan(v)) Self(e)->gain = v;
}
float GetParameter(vst2::AEffect* e, int32_t index) { return index == 0 ? Self(e)->gain.load() : 0.0f; }

// Runs while the library is being loaded, before VSTPluginMain can be called.
__attribute__((constructor)) void AtLoad() {
  if (Fault("loadthread")) std::thread([] { pause(); }).detach();
}

}  // namespace

// The host has to answer audioMasterVersion with a non-zero value, asked with a null effect
// because none exists yet. The returned effect is released by effClose.
extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback host) {
  if (!host || host(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  auto* p = new tPlugin;
  vst2::AEffect& e = p->effect;
  e.magic = vst2::kEffectMagic;
  e.dispatcher = Dispatch;
  e.process = Process;
  e.processReplacing = Replacing;
  e.setParameter = SetParameter;
  e.getParameter = GetParameter;
  e.numPrograms = 1;
  e.numParams = 1;
  e.numInputs = 2;
  e.numOutputs = 2;
  e.flags = vst2::effFlagsCanReplacing | vst2::effFlagsHasEditor;
  // With "latency", 67 samples are reported while the audio is still delayed by 64.
  e.initialDelay = p->faults.latency ? kDelay + 3 : kDelay;
  e.ioRatio = 1.0f;
  e.object = p;
  e.uniqueID = vst2::FourCC("VvTp");
  e.version = 1;
  if (p->faults.leak) p->leaked = new char[4096];
  return &e;
}

#ifdef VV_EXTRA_EXPORT
extern "C" __attribute__((visibility("default"))) int vv_extra_export(int x) { return x + 1; }
#endif
