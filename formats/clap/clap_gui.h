// TClapGui: the editor session as CLAP's gui extension drives it, embedded in the
// host's window (X11 on Linux, Win32 on Windows), at its one size, 783 x 289.
//
// The session's Idle (host changes to the form, window events, repaint) runs on
// the main thread from the host's timer (timer-support) every 30 ms while the
// editor exists. A host without timers gets a small ticker thread that asks for
// a main-thread callback (request_callback) as often, and the plug-in's
// on_main_thread idles the editor; on Windows the window's own timer idles it
// as well, as for VST 2 hosts that send no idle calls.
//
// Every call but Tick comes on the host's main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "editor/editor_session.h"
#include "formats/clap/clap_abi.h"

namespace quellar::clap {

#if defined(_WIN32)
inline constexpr const char* kGuiApi = kWindowApiWin32;
#else
inline constexpr const char* kGuiApi = kWindowApiX11;
#endif

class TClapGui {
 public:
  static constexpr uint32_t kIdlePeriodMs = 30;

  TClapGui(TEditorSession& session, const tHost* host);
  ~TClapGui();
  TClapGui(const TClapGui&) = delete;
  TClapGui& operator=(const TClapGui&) = delete;

  bool IsApiSupported(const char* api, bool isFloating) const;
  bool GetPreferredApi(const char** api, bool* isFloating) const;
  bool Create(const char* api, bool isFloating);
  void Destroy();
  bool GetSize(uint32_t* width, uint32_t* height);
  bool GetResizeHints(tGuiResizeHints* hints) const;
  bool AdjustSize(uint32_t* width, uint32_t* height);
  bool SetSize(uint32_t width, uint32_t height);
  bool SetParent(const tWindow* window);
  bool Show();
  bool Hide();
  // The host's timer, or a main-thread callback the ticker asked for.
  void OnTimer(tId timerId);
  void OnMainThread();

 private:
  void StartTicker();
  void StopTicker();

  TEditorSession& session_;
  const tHost* host_;
  const tHostTimerSupport* timers_ = nullptr;
  bool created_ = false;
  bool shown_ = false;
  void* parent_ = nullptr;
  tId timer_ = kInvalidId;
  // The ticker of hosts without timers.
  std::thread ticker_;
  std::mutex tickerLock_;
  std::condition_variable tickerWake_;
  bool tickerStop_ = false;
};

}  // namespace quellar::clap
