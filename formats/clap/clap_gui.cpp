/*
 * Opens, closes and idles one editor session inside a window the host supplies. Create picks the
 * source of idle calls, a host timer or else a ticker thread; SetParent opens the session, Hide
 * and Show close and reopen it in the remembered parent, and Destroy undoes it all. Create must
 * come first, as created_ gates the calls that need a parent or a size.
 */
#include "formats/clap/clap_gui.h"

#include <chrono>
#include <cstring>

namespace quellar::clap {

TClapGui::TClapGui(TEditorSession& session, const tHost* host) : session_(session), host_(host) {}

TClapGui::~TClapGui() { Destroy(); }

bool TClapGui::IsApiSupported(const char* api, bool isFloating) const {
  return api && !isFloating && std::strcmp(api, kGuiApi) == 0;
}

bool TClapGui::GetPreferredApi(const char** api, bool* isFloating) const {
  if (api) *api = kGuiApi;
  if (isFloating) *isFloating = false;
  return true;
}

bool TClapGui::Create(const char* api, bool isFloating) {
  if (created_ || !IsApiSupported(api, isFloating)) return false;
  created_ = true;
  timers_ = host_->getExtension
                ? static_cast<const tHostTimerSupport*>(host_->getExtension(host_, kExtTimerSupport))
                : nullptr;
  // Host quirk: some hosts offer the extension with a null function; treat it as absent.
  if (timers_ && (!timers_->registerTimer || !timers_->unregisterTimer)) timers_ = nullptr;
  // A refused registration falls back to the ticker just as a missing extension does. timer_ must
  // then hold kInvalidId, because Destroy unregisters any other value through timers_, which may
  // be null.
  if (!timers_ || !timers_->registerTimer(host_, kIdlePeriodMs, &timer_)) {
    timer_ = kInvalidId;
    StartTicker();
  }
  return true;
}

void TClapGui::Destroy() {
  if (!created_) return;
  session_.Close();
  if (timer_ != kInvalidId) timers_->unregisterTimer(host_, timer_);
  timer_ = kInvalidId;
  StopTicker();
  created_ = shown_ = false;
  parent_ = nullptr;
}

bool TClapGui::GetSize(uint32_t* width, uint32_t* height) {
  if (!created_ || !width || !height) return false;
  int w = 0, h = 0;
  session_.Size(&w, &h);
  *width = static_cast<uint32_t>(w);
  *height = static_cast<uint32_t>(h);
  return true;
}

bool TClapGui::GetResizeHints(tGuiResizeHints* hints) const {
  if (!hints) return false;
  *hints = tGuiResizeHints{false, false, false, 0, 0};
  return true;
}

// Not resizable: every size asked for becomes the editor's own.
bool TClapGui::AdjustSize(uint32_t* width, uint32_t* height) { return GetSize(width, height); }

bool TClapGui::SetSize(uint32_t width, uint32_t height) {
  uint32_t w = 0, h = 0;
  return GetSize(&w, &h) && w == width && h == height;
}

bool TClapGui::SetParent(const tWindow* window) {
  if (!created_ || !window || !window->api || std::strcmp(window->api, kGuiApi) != 0) return false;
#if defined(_WIN32)
  void* parent = window->win32;
#else
  void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11));
#endif
  if (!parent) return false;
  // Host quirk: hosts differ on whether show follows set_parent for an embedded
  // editor; the editor shows at once, as the other formats' editors do.
  if (!session_.Open(parent)) return false;
  parent_ = parent;
  shown_ = true;
  if (ui::INativeWindow* w = session_.Window()) w->SetIdleHandler([this] { session_.Idle(); });
  return true;
}

bool TClapGui::Show() {
  if (!created_ || !parent_) return false;
  // SetParent has already opened the session, so a first Show only succeeds. After Hide it is
  // opened anew and the idle handler set again.
  if (!shown_) {
    if (!session_.Open(parent_)) return false;
    if (ui::INativeWindow* w = session_.Window()) w->SetIdleHandler([this] { session_.Idle(); });
  }
  shown_ = true;
  return true;
}

bool TClapGui::Hide() {
  if (!created_) return false;
  if (shown_) session_.Close();
  shown_ = false;
  return true;
}

void TClapGui::OnTimer(tId timerId) {
  if (created_ && timerId == timer_) session_.Idle();
}

void TClapGui::OnMainThread() {
  // A callback requested before Destroy can still arrive after it, and created_ turns it away. A
  // joinable ticker_ means no host timer is idling the editor.
  if (created_ && ticker_.joinable()) session_.Idle();
}

void TClapGui::StartTicker() {
  if (!host_->requestCallback) return;
  tickerStop_ = false;
  ticker_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(tickerLock_);
    // The wait gives false after 30 ms without a stop, which asks for one callback, and true once
    // tickerStop_ is set, which ends the thread.
    while (!tickerWake_.wait_for(lock, std::chrono::milliseconds(kIdlePeriodMs), [this] { return tickerStop_; }))
      host_->requestCallback(host_);
  });
}

void TClapGui::StopTicker() {
  if (!ticker_.joinable()) return;
  {
    // Setting the flag under the lock keeps the wake-up from falling between the ticker's test and
    // its wait, which would hold up the join for the rest of a period.
    std::lock_guard<std::mutex> lock(tickerLock_);
    tickerStop_ = true;
  }
  tickerWake_.notify_all();
  ticker_.join();
}

}  // namespace quellar::clap
