/*
 * Shows the instance's editor session in a parent window the host supplies. attached opens the
 * session and removed closes it, with attached_ telling which state holds; in between, a timer on
 * the run loop taken from the host's frame calls Idle. The frame may come before or after
 * attaching, so both attached and setFrame try to start the timer. Exceptions from the session are
 * caught here and don't reach the host.
 */
#include "formats/vst3/plug_view.h"

#include <cstring>

#include "formats/vst3/quellar_vst3.h"
#include "platform/os/fpu_guard.h"

namespace quellar::vst3 {

namespace {

#if defined(_WIN32)
constexpr const char* kPlatform = kPlatformHwnd;
#else
constexpr const char* kPlatform = kPlatformX11;
#endif

bool Supported(tIdString type) { return type && std::strcmp(type, kPlatform) == 0; }

}  // namespace

TPlugView::TPlugView(TQuellarVst3* instance) : instance_(instance) { instance_->addRef(); }

// The session is closed while the view's reference still holds the instance. release comes last
// because it may delete the instance, so ViewGone must run before it.
TPlugView::~TPlugView() {
  if (attached_) removed();
  instance_->ViewGone();
  instance_->release();
}

tResult TPlugView::queryInterface(const char* iid, void** object) {
  if (!object) return kInvalidArgument;
  *object = nullptr;
  IPlugView* view = this;
  if (SameUid(iid, kIidUnknown) || SameUid(iid, kIidPlugView)) {
    *object = view;
  } else if (SameUid(iid, kIidTimerHandler)) {
    *object = static_cast<ITimerHandler*>(this);
  } else {
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32_t TPlugView::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t TPlugView::release() {
  const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) {
    os::tFpuGuard guard;
    delete this;
  }
  return left;
}

tResult TPlugView::isPlatformTypeSupported(tIdString type) { return Supported(type) ? kResultTrue : kResultFalse; }

tResult TPlugView::attached(void* parent, tIdString type) {
  os::tFpuGuard guard;
  if (!Supported(type) || !parent || attached_) return kResultFalse;
  try {
    if (!instance_->Session().Open(parent)) return kResultFalse;
  } catch (...) {
    return kResultFalse;
  }
  // Set only once Open has succeeded, so a refusal or an exception leaves the view free to be
  // attached again.
  attached_ = true;
  StartTimer();
  return kResultOk;
}

tResult TPlugView::removed() {
  os::tFpuGuard guard;
  if (!attached_) return kResultFalse;
  StopTimer();
  try {
    instance_->Session().Close();
  } catch (...) {
  }
  attached_ = false;
  return kResultOk;
}

tResult TPlugView::getSize(tViewRect* size) {
  os::tFpuGuard guard;
  if (!size) return kInvalidArgument;
  int width = 0, height = 0;
  try {
    instance_->Session().Size(&width, &height);
  } catch (...) {
    return kInternalError;
  }
  *size = tViewRect{0, 0, width, height};
  return kResultOk;
}

// The editor has one size; a host's other size is answered with ours.
tResult TPlugView::onSize(tViewRect* newSize) { return newSize ? kResultOk : kInvalidArgument; }

tResult TPlugView::checkSizeConstraint(tViewRect* rect) {
  os::tFpuGuard guard;
  if (!rect) return kInvalidArgument;
  tViewRect size{};
  if (getSize(&size) != kResultOk) return kInternalError;
  // getSize answers from 0, 0, so its right and bottom are the width and height: with a 600 by 400
  // editor, a rect at 10, 20 ends at 610, 420.
  rect->right = rect->left + size.right;
  rect->bottom = rect->top + size.bottom;
  return kResultOk;
}

tResult TPlugView::setFrame(IPlugFrame* frame) {
  os::tFpuGuard guard;
  // The timer must go before the run loop is released, since StopTimer unregisters it through that
  // loop.
  StopTimer();
  if (runLoop_) {
    runLoop_->release();
    runLoop_ = nullptr;
  }
  frame_ = frame;
#if !defined(_WIN32)
  void* loop = nullptr;
  if (frame_ && frame_->queryInterface(kIidRunLoop.bytes, &loop) == kResultOk) runLoop_ = static_cast<IRunLoop*>(loop);
  // Host quirk: some hosts give the frame only after attached; the timer starts then.
  if (attached_) StartTimer();
#endif
  return kResultOk;
}

void TPlugView::StartTimer() {
  if (timing_ || !runLoop_) return;
  // timing_ turns true only when the host accepts the timer, so after a refusal a later call tries
  // again.
  timing_ = runLoop_->registerTimer(this, kIdleMilliseconds) == kResultOk;
}

void TPlugView::StopTimer() {
  if (!timing_) return;
  if (runLoop_) runLoop_->unregisterTimer(this);
  timing_ = false;
}

void TPlugView::onTimer() {
  os::tFpuGuard guard;
  if (!attached_) return;
  try {
    instance_->Session().Idle();
  } catch (...) {
  }
}

}  // namespace quellar::vst3
