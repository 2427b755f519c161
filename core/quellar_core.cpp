#include "core/quellar_core.h"

#include <cmath>
#include <thread>

#include "core/parameter_units.h"

namespace quellar {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

// The engine of the current generation for as long as this object lives.
class TQuellarCore::tUse {
 public:
  explicit tUse(const TQuellarCore& core) : slot_(core.Enter()) {}
  ~tUse() { Leave(slot_); }
  tUse(const tUse&) = delete;
  tUse& operator=(const tUse&) = delete;

  TAudioEngine& Engine() const { return *slot_.engine.load(std::memory_order_acquire); }
  float Rate() const { return slot_.rate.load(kRelaxed); }

 private:
  tSlot& slot_;
};

TQuellarCore::TQuellarCore(float sampleRate) {
  for (int i = 0; i < kParameterCount; ++i)
    values_[static_cast<size_t>(i)].store(kParameterTable[static_cast<size_t>(i)].Default, kRelaxed);
  auto* engine = new TAudioEngine(sampleRate);
  latency_.store(engine->PathDelay());
  slots_[0].rate.store(sampleRate);
  slots_[0].engine.store(engine);
}

TQuellarCore::~TQuellarCore() {
  for (tSlot& slot : slots_) delete slot.engine.load();
}

// The count goes up before the generation is checked again, and a swap changes
// the generation before it reads the old slot's count (all sequentially
// consistent): either this call sees the new generation and retries, or the swap
// sees this call and waits for it. A caller that was held up across two swaps
// finds the generation changed and retries without touching the engine.
TQuellarCore::tSlot& TQuellarCore::Enter() const {
  for (;;) {
    const uint32_t generation = generation_.load();
    tSlot& slot = slots_[generation & 1];
    slot.users.fetch_add(1);
    if (generation_.load() == generation) return slot;
    slot.users.fetch_sub(1);
  }
}

bool TQuellarCore::SetSampleRate(float rate) {
  std::lock_guard<std::mutex> lock(swapLock_);
  const uint32_t generation = generation_.load();
  tSlot& live = slots_[generation & 1];
  TAudioEngine* old = live.engine.load();
  if (TBlockPipeline::RateMultiplierFor(rate) == old->Pipeline().RateMultiplier()) {
    // Same sizes: the engine keeps running; the next block's settings take the rate.
    live.rate.store(rate);
    return false;
  }
  // Built before anything changes, so a failed allocation leaves the instance as it was.
  auto* fresh = new TAudioEngine(rate);
  tSlot& next = slots_[(generation + 1) & 1];
  next.rate.store(rate);
  next.engine.store(fresh);
  generation_.store(generation + 1);
  const int before = latency_.exchange(fresh->PathDelay());
  // Only the calls that entered the old engine before the change hold it now;
  // every later call finds the new generation.
  while (live.users.load() != 0) std::this_thread::yield();
  live.engine.store(nullptr);
  delete old;
  return before != latency_.load();
}

float TQuellarCore::SampleRate() const {
  tUse use(*this);
  return use.Rate();
}

int TQuellarCore::Latency() const { return latency_.load(); }

int TQuellarCore::FrameLength() const {
  tUse use(*this);
  return use.Engine().Pipeline().FrameLength();
}

tFrameSettings TQuellarCore::FrameSettings() const {
  tUse use(*this);
  return FrameSettingsOf(ReadParameters(), use.Rate());
}

void TQuellarCore::Process(float** inputs, float** outputs, int32_t sampleFrames, bool replacing) noexcept {
  tUse use(*this);
  // Taken inside the region: the engine and the rate of this block's settings belong together.
  const tFrameSettings settings = FrameSettingsOf(ReadParameters(), use.Rate());
  use.Engine().Process(inputs, outputs, sampleFrames, replacing, settings);
}

void TQuellarCore::Suspend() noexcept {
  tUse use(*this);
  use.Engine().Suspend();
}

void TQuellarCore::SetParameter(int index, float value) {
  if (!IsParameter(index)) return;
  std::atomic<float>& stored = values_[static_cast<size_t>(index)];
  if (IsSwitch(index)) {
    stored.store(SwitchOn(value) ? 1.0f : 0.0f, kRelaxed);
  } else if (!std::isnan(value)) {
    stored.store(value, kRelaxed);  // as sent, unclamped; a NaN is never stored
  }
}

float TQuellarCore::Parameter(int index) const {
  return IsParameter(index) ? values_[static_cast<size_t>(index)].load(kRelaxed) : 0.0f;
}

tParameterValues TQuellarCore::ReadParameters() const {
  tParameterValues v;
  for (int i = 0; i < kParameterCount; ++i) v[i] = values_[static_cast<size_t>(i)].load(kRelaxed);
  return v;
}

float TQuellarCore::WriteParameter(int index, float value) {
  if (!IsParameter(index)) return 0.0f;
  // The editor's value is its own control's position: stored as it is.
  const float stored = IsSwitch(index) ? (SwitchOn(value) ? 1.0f : 0.0f) : value;
  values_[static_cast<size_t>(index)].store(stored, kRelaxed);
  return stored;
}

}  // namespace quellar
