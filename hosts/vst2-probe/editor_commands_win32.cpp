// The editor as Windows hosts show it (Windows only): inside a top-level window of
// the probe's own, opened with effEditOpen and that window's HWND, driven by the
// probe's message loop and effEditIdle about 60 times a second.
//
//   quellar-probe editor PLUGIN OUT.ppm         the editor's picture as it opens
//   quellar-probe drag PLUGIN X0 Y0 X1 Y1       a left-button drag (SendInput) from
//                                               one editor point to another; prints
//                                               the host calls the plug-in made
//   quellar-probe idle-timer PLUGIN             without effEditIdle, the editor still
//                                               shows host changes (its own timer)
//   quellar-probe cycles PLUGIN N               N rounds of load, open, close, unload
//                                               (two open/close per instance): no
//                                               window, class or GDI/USER object left
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "hosts/vst2-probe/ppm_file.h"
#include "hosts/vst2-probe/probe_command.h"
#include "hosts/vst2-probe/probe_host.h"

namespace qprobe {

namespace {

constexpr int kHostX = 40, kHostY = 30;  // where the host window sits on the screen
constexpr DWORD kIdleMs = 16;
constexpr int kSettleMs = 120;
constexpr int kPatienceMs = 10000;  // the longest wait for something to arrive

// Registers the class once, in the static's initialiser; later calls only return the name.
// DefWindowProcW handles all messages, so the host window adds no behaviour of its own.
const wchar_t* HostClassName() {
  static const wchar_t* name = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"QuellarProbeHost";
    RegisterClassExW(&wc);
    return L"QuellarProbeHost";
  }();
  return name;
}

// Handles the thread's messages for `ms` milliseconds, sending effEditIdle every
// kIdleMs when `fx` is given (nullptr: messages only, as a host without idle calls).
void RunLoop(qhost::tHostedEffect* fx, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  auto nextIdle = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    // The whole queue is emptied before the clock is read again, so a busy queue can stretch the
    // run beyond `ms`.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (fx && std::chrono::steady_clock::now() >= nextIdle) {
      fx->Dispatch(vst2::effEditIdle);
      // Steps from the planned time, not from the time of sending: after a pass of 50 ms the three
      // or so calls owed follow one per pass until the schedule is caught up.
      nextIdle += std::chrono::milliseconds(kIdleMs);
    }
    // Waits for input or 2 ms, whichever comes first, so the loop does not spin and still checks
    // the idle time and the end often.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
}

// One instance's editor in a host window of its size.
class tHostedEditor {
 public:
  ~tHostedEditor() { Close(); }

  // May be called again after CloseEditor: the host window is then reused at its first size and
  // only the editor opens anew. `fx` is kept by pointer and must live until the editor is closed.
  bool Open(qhost::tHostedEffect& fx, std::string* error) {
    fx_ = &fx;
    if (!(fx.Raw()->flags & vst2::effFlagsHasEditor)) return Fail(error, "the plug-in has no editor");
    vst2::ERect* rect = nullptr;
    fx.Dispatch(vst2::effEditGetRect, 0, 0, &rect);
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
      return Fail(error, "the plug-in reports no editor size");
    width_ = rect->right - rect->left;
    height_ = rect->bottom - rect->top;
    if (!host_) {
      // A popup without border or caption has a client area as large as the window, so the
      // editor's size is passed unadjusted.
      host_ = CreateWindowExW(0, HostClassName(), L"Quellar", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, kHostX, kHostY,
                              width_, height_, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
      if (!host_) return Fail(error, "cannot create the host window");
    }
    if (fx.Dispatch(vst2::effEditOpen, 0, 0, host_) == 0) return Fail(error, "effEditOpen refused");
    // Set only once the plug-in has accepted, so a refused open is not followed by effEditClose.
    open_ = true;
    return true;
  }
  void CloseEditor() {
    if (open_) fx_->Dispatch(vst2::effEditClose);
    open_ = false;
  }
  // The editor closes first, while its parent still exists; DestroyWindow would take the plug-in's
  // child window down before effEditClose. Each step clears what it has undone, so a second call,
  // such as the destructor's after RunCycles, does nothing.
  void Close() {
    CloseEditor();
    if (host_) DestroyWindow(host_);
    host_ = nullptr;
  }
  HWND Host() const { return host_; }
  // The host creates no children itself, so the topmost child is taken as the plug-in's window.
  // After CloseEditor the host window remains, and RunCycles expects nullptr here.
  HWND Child() const { return host_ ? GetWindow(host_, GW_CHILD) : nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  static bool Fail(std::string* error, const char* what) {
    *error = what;
    return false;
  }
  qhost::tHostedEffect* fx_ = nullptr;
  HWND host_ = nullptr;
  bool open_ = false;
  int width_ = 0;
  int height_ = 0;
};

// The window's pixels as its DC shows them (children included).
bool Capture(HWND window, int width, int height, tPicture* picture) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  HDC memory = CreateCompatibleDC(dc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height stores the rows from top to bottom, so pixel (x, y) is at y * width + x. At
  // 32 bits a pixel the rows have no padding and can be copied as one array.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = memory && bitmap && bits;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY) != 0;
    // GDI may batch the copy; the flush completes it before the bits are read directly.
    GdiFlush();
    picture->width = width;
    picture->height = height;
    const auto* px = static_cast<const uint32_t*>(bits);
    picture->pixels.assign(px, px + static_cast<size_t>(width) * static_cast<size_t>(height));
    // The high byte of a BI_RGB pixel is unused; clearing it leaves 0xRRGGBB and keeps it from
    // counting as a difference in RunIdleTimer.
    for (auto& p : picture->pixels) p &= 0xFFFFFF;
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(window, dc);
  return ok;
}

// Loads and starts the plug-in and shows its editor, then runs the loop for kSettleMs so that it
// can paint before a capture or a click. Returns 0, or the failure status for the command to
// return.
int OpenEditor(const std::string& path, tProbePlugin* plugin, tHostedEditor* editor) {
  std::string error;
  if (!OpenPlugin(path, plugin, &error)) return Fail(error);
  plugin->effect->Start(44100.0f, 512);
  if (!editor->Open(*plugin->effect, &error)) return Fail(error);
  RunLoop(plugin->effect.get(), kSettleMs);
  return 0;
}

int RunEditor(const tArgs& args) {
  // The order of these two locals matters in each command: they are destroyed in reverse, so the
  // editor closes through the effect while the plug-in still exists.
  tProbePlugin plugin;
  tHostedEditor editor;
  if (int status = OpenEditor(args[0], &plugin, &editor)) return status;
  HWND child = editor.Child();
  wchar_t className[128] = L"";
  if (child) GetClassNameW(child, className, 128);
  RECT rc{};
  if (child) GetClientRect(child, &rc);
  // GCLP_HMODULE gives the module that registered the window's class; it equals the library's
  // handle when the plug-in registered it. Without a child this prints 0x0 and "no", and the
  // command fails below.
  std::printf("editor %dx%d child %ldx%ld class-registered-by-plugin %s\n", editor.Width(), editor.Height(),
              static_cast<long>(rc.right), static_cast<long>(rc.bottom),
              child && GetClassLongPtrW(child, GCLP_HMODULE) == reinterpret_cast<ULONG_PTR>(plugin.library.Handle())
                  ? "yes"
                  : "no");
  tPicture picture;
  if (!child || !Capture(editor.Host(), editor.Width(), editor.Height(), &picture))
    return Fail("cannot read the editor's window");
  std::string error;
  if (!WritePpm(args[1], picture, &error)) return Fail(error);
  return 0;
}

// An absolute SendInput position for screen pixel (x, y).
INPUT MouseInput(int x, int y, DWORD flags) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Rounds up, because the system truncates when it turns the 65536 steps back into pixels. On a
  // screen 1920 wide, x = 100 gives 3414, which maps back to 100; rounding down to 3413 would land
  // on 99.
  in.mi.dx = static_cast<LONG>((static_cast<long long>(x) * 65536 + w - 1) / w);
  in.mi.dy = static_cast<LONG>((static_cast<long long>(y) * 65536 + h - 1) / h);
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  return in;
}

int RunDrag(const tArgs& args) {
  int from[2], to[2];
  if (!ParseInt(args[1], &from[0]) || !ParseInt(args[2], &from[1]) || !ParseInt(args[3], &to[0]) ||
      !ParseInt(args[4], &to[1]))
    return Fail("X0 Y0 X1 Y1 must be whole numbers");
  tProbePlugin plugin;
  tHostedEditor editor;
  if (int status = OpenEditor(args[0], &plugin, &editor)) return status;
  qhost::tHostedEffect& fx = *plugin.effect;
  std::vector<float> before(static_cast<size_t>(fx.NumParams()));
  for (int i = 0; i < fx.NumParams(); ++i) before[static_cast<size_t>(i)] = fx.GetParameter(i);
  // The arguments are points of the editor, SendInput needs screen pixels: with the child's origin
  // at (40, 30), point (10, 20) becomes (50, 50).
  POINT origin{0, 0};
  ClientToScreen(editor.Child(), &origin);
  // Drops the calls made while the editor opened, so that those printed below come from the drag.
  HostEvents().clear();

  auto send = [](INPUT in) { SendInput(1, &in, sizeof in); };
  // Moves without a button first, so the pointer is already over the point when the press arrives.
  send(MouseInput(origin.x + from[0], origin.y + from[1], 0));
  RunLoop(&fx, 40);
  send(MouseInput(origin.x + from[0], origin.y + from[1], MOUSEEVENTF_LEFTDOWN));
  RunLoop(&fx, 40);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the target: from 10 to 30
    // the steps are 12, 15, 17 and so on up to 30.
    send(MouseInput(origin.x + from[0] + (to[0] - from[0]) * i / kSteps,
                    origin.y + from[1] + (to[1] - from[1]) * i / kSteps, 0));
    RunLoop(&fx, 25);
  }
  std::printf("events-while-dragging %zu\n", HostEvents().size());
  send(MouseInput(origin.x + to[0], origin.y + to[1], MOUSEEVENTF_LEFTUP));
  // The release is handled when its message comes through; a busy machine may
  // take a while (the end of the gesture is the last call it makes).
  for (int waited = 0; waited < kPatienceMs; waited += kSettleMs) {
    // The wait is counted in nominal steps of 120 ms: without a final audioMasterEndEdit it ends
    // after 84 rounds, and the results are printed all the same.
    RunLoop(&fx, kSettleMs);
    if (!HostEvents().empty() && HostEvents().back().opcode == vst2::audioMasterEndEdit) break;
  }
  RunLoop(&fx, kSettleMs);

  for (const auto& event : HostEvents()) std::printf("event %s\n", EventText(event).c_str());
  for (int i = 0; i < fx.NumParams(); ++i) {
    const float now = fx.GetParameter(i);
    if (now != before[static_cast<size_t>(i)])
      std::printf("changed %d %s -> %s\n", i, FloatBits(before[static_cast<size_t>(i)]).c_str(),
                  FloatBits(now).c_str());
  }
  return 0;
}

int RunIdleTimer(const tArgs& args) {
  tProbePlugin plugin;
  tHostedEditor editor;
  if (int status = OpenEditor(args[0], &plugin, &editor)) return status;
  qhost::tHostedEffect& fx = *plugin.effect;
  tPicture before, after;
  if (!Capture(editor.Host(), editor.Width(), editor.Height(), &before)) return Fail("cannot read the editor's window");
  // The host's automation thread moves every knob to its end; from here on the
  // probe handles messages only and sends no effEditIdle.
  std::thread automation([&] {
    for (int i = 0; i < fx.NumParams(); ++i) fx.SetParameter(i, 1.0f);
  });
  // Joined before the loop runs, so all parameters are set and this thread has dispatched no
  // message since the first picture.
  automation.join();
  size_t changed = 0;
  for (int waited = 0; waited < kPatienceMs && changed == 0; waited += kSettleMs) {
    RunLoop(nullptr, kSettleMs);
    if (!Capture(editor.Host(), editor.Width(), editor.Height(), &after))
      return Fail("cannot read the editor's window");
    // Both pictures have the same size, so the indexes match. One differing pixel is enough to end
    // the wait.
    for (size_t i = 0; i < before.pixels.size(); ++i) changed += before.pixels[i] != after.pixels[i];
  }
  std::printf("pixels-changed-without-effEditIdle %zu\n", changed);
  return changed ? 0 : Fail("the editor did not show the host's changes without effEditIdle");
}

// Top-level windows of this process, and children of them.
struct tWindowCount {
  int topLevel = 0;
  int children = 0;
};
tWindowCount CountWindows() {
  tWindowCount count;
  // EnumWindows visits the top-level windows of all processes, hence the test of the process id.
  // EnumChildWindows also reaches children of children. The callbacks return TRUE because FALSE
  // would end the enumeration early.
  EnumWindows(
      [](HWND hwnd, LPARAM p) -> BOOL {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid != GetCurrentProcessId()) return TRUE;
        auto* c = reinterpret_cast<tWindowCount*>(p);
        ++c->topLevel;
        EnumChildWindows(
            hwnd,
            [](HWND, LPARAM q) -> BOOL {
              ++*reinterpret_cast<int*>(q);
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&c->children));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// Asks for a class registered under this module's handle, so an equal name registered by another
// module does not count.
bool ClassRegistered(HMODULE module, const std::wstring& name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  return GetClassInfoExW(module, name.c_str(), &wc) != 0;
}

int RunCycles(const tArgs& args) {
  int rounds = 0;
  if (!ParseInt(args[1], &rounds) || rounds <= 0) return Fail("N must be a positive whole number");
  HostClassName();
  auto gdi = [] { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); };
  auto user = [] { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); };
  tWindowCount windowsBefore;
  DWORD gdiBefore = 0, userBefore = 0;
  std::wstring className;
  HMODULE module = nullptr;
  bool childrenLeftAtClose = false, classAfterClose = true;
  for (int round = 0; round < rounds; ++round) {
    tProbePlugin plugin;
    tHostedEditor editor;
    if (int status = OpenEditor(args[0], &plugin, &editor)) return status;
    module = static_cast<HMODULE>(plugin.library.Handle());
    // The name is read while the first editor is open, because the class is looked up later when
    // no window is left to ask.
    if (className.empty()) {
      wchar_t name[128] = L"";
      GetClassNameW(editor.Child(), name, 128);
      className = name;
    }
    // OpenEditor has made the first open. Pass 0 closes and opens again, pass 1 only closes, which
    // makes two open/close pairs on one instance.
    for (int again = 0; again < 2; ++again) {
      editor.CloseEditor();
      RunLoop(plugin.effect.get(), 20);
      childrenLeftAtClose = childrenLeftAtClose || editor.Child() != nullptr;
      std::string error;
      if (again == 0 && !editor.Open(*plugin.effect, &error)) return Fail(error);
      RunLoop(plugin.effect.get(), 20);
    }
    classAfterClose = classAfterClose && ClassRegistered(module, className);
    editor.Close();
    // The effect goes before the library, since its code lives there. The editor is already
    // closed, so its destructor at the end of the round no longer touches the effect.
    plugin.effect.reset();
    plugin.library.Unload();
    RunLoop(nullptr, 10);
    if (round == 0) {  // the first round loads what stays loaded (Windows' own libraries, IME windows)
      windowsBefore = CountWindows();
      gdiBefore = gdi();
      userBefore = user();
    }
  }
  // Windows does not unregister a DLL's classes when it is unloaded, so the plug-in must have done
  // it. The old handle serves only as a key for the lookup here.
  const bool classAfterUnload = ClassRegistered(module, className);
  const tWindowCount windowsAfter = CountWindows();
  const DWORD gdiAfter = gdi(), userAfter = user();
  // Zero both times means the system does not count; the object counts are then left out of the
  // verdict.
  const bool counted = gdiBefore != 0 || gdiAfter != 0;
  std::printf("rounds %d (counts after the first and the last)\n", rounds);
  std::printf("windows top-level %d -> %d children %d -> %d\n", windowsBefore.topLevel, windowsAfter.topLevel,
              windowsBefore.children, windowsAfter.children);
  std::printf("editor-window-after-close %s\n", childrenLeftAtClose ? "left" : "gone");
  std::printf("window-class while-loaded %s after-unload %s\n", classAfterClose ? "registered" : "missing",
              classAfterUnload ? "registered" : "gone");
  if (counted)
    std::printf("gdi-objects %lu -> %lu user-objects %lu -> %lu\n", static_cast<unsigned long>(gdiBefore),
                static_cast<unsigned long>(gdiAfter), static_cast<unsigned long>(userBefore),
                static_cast<unsigned long>(userAfter));
  else
    std::printf("gdi-objects not counted by this system (GetGuiResources answers 0)\n");
  // Window counts must match exactly, while GDI and USER objects may also become fewer. The
  // baseline is taken after round one, so it takes N of 2 or more to compare different rounds.
  const bool ok = windowsAfter.topLevel == windowsBefore.topLevel && windowsAfter.children == windowsBefore.children &&
                  !childrenLeftAtClose && classAfterClose && !classAfterUnload &&
                  (!counted || (gdiAfter <= gdiBefore && userAfter <= userBefore));
  return ok ? 0 : Fail("the editor left something behind");
}

// The number matches the arguments the command reads: drag uses args[0] to args[4], hence 5. The
// functions index `args` without checking its size, so both must change together.
const tProbeRegistration kEditor({"editor", "PLUGIN OUT.ppm", 2, RunEditor});
const tProbeRegistration kDrag({"drag", "PLUGIN X0 Y0 X1 Y1", 5, RunDrag});
const tProbeRegistration kIdleTimer({"idle-timer", "PLUGIN", 1, RunIdleTimer});
const tProbeRegistration kCycles({"cycles", "PLUGIN N", 2, RunCycles});

}  // namespace
}  // namespace qprobe
