// TQuellarCore: one plug-in instance as every format sees it, knowing none of
// them. It holds the sixteen parameters as the host sends them (lock-free
// atomics: the audio thread reads what the host's threads write), the sample
// rate, the audio engine sized for that rate, and the latency the engine imposes.
// Format adapters (the VST 2 shell, the LV2 plug-in) translate their host's calls
// into these and nothing else.
//
// Threads:
// - Process runs on the host's audio thread; a second call of the same instance
//   that overlaps it is turned away by the engine (see block_pipeline.h).
// - SetParameter, Parameter, ReadParameters and WriteParameter may come from any
//   thread at any time.
// - SetSampleRate comes from the host's control thread and may overlap audio
//   calls. A rate that needs other sizes builds a new engine and swaps it in: the
//   calls that start afterwards use the new one, and SetSampleRate frees the old
//   one as soon as the calls already running on it return, so it waits at most
//   for the calls in flight, never for a pause in the audio. Two rate changes of
//   one instance are serialised against each other.
// - Suspend, Latency, FrameLength and FrameSettings may come from any thread;
//   each reads the engine it uses inside the same counted region as Process, so
//   a concurrent swap never frees an engine under it.
//
// Real time: Process allocates nothing, locks nothing and waits for nothing; it
// takes the settings snapshot after entering the region, so a block's engine and
// the rate in its settings always belong together.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/parameter_table.h"
#include "engine/audio_engine.h"
#include "engine/frame_settings.h"

namespace quellar {

class TQuellarCore final : public IQuellarParameters {
 public:
  explicit TQuellarCore(float sampleRate);
  ~TQuellarCore() override;
  TQuellarCore(const TQuellarCore&) = delete;
  TQuellarCore& operator=(const TQuellarCore&) = delete;

  // Parameters as the host sends them: kept unclamped, a switch as exactly 0 or
  // 1, a NaN never stored. Indices outside the table are ignored (read as 0).
  void SetParameter(int index, float value);
  float Parameter(int index) const;
  // IQuellarParameters, for an editor: the values, and a value as the editor's
  // control shows it (a switch as on or off).
  tParameterValues ReadParameters() const override;
  float WriteParameter(int index, float value) override;

  // Sets the rate the engine works at; true when the latency changed with it (the
  // host should then be told).
  bool SetSampleRate(float rate);
  float SampleRate() const;
  // The delay the engine imposes on the signal, in samples at the current rate.
  int Latency() const;
  // The frame length the engine works with at the current rate.
  int FrameLength() const;
  // The snapshot in physical units that the next block will be processed with.
  tFrameSettings FrameSettings() const;

  // One host block: replacing overwrites the outputs, otherwise the output is
  // added to them (see block_pipeline.h for the layout and mono input).
  void Process(float** inputs, float** outputs, int32_t sampleFrames, bool replacing) noexcept;
  // Restarts the signal path: the next block starts as in a fresh instance.
  void Suspend() noexcept;

 private:
  // One engine generation: the engine, the rate it runs at, and the calls inside it.
  struct tSlot {
    std::atomic<TAudioEngine*> engine{nullptr};
    std::atomic<float> rate{0.0f};
    std::atomic<int> users{0};
  };
  class tUse;

  // Enters the current generation's slot; Leave must follow.
  tSlot& Enter() const;
  static void Leave(tSlot& slot) { slot.users.fetch_sub(1, std::memory_order_release); }

  std::array<std::atomic<float>, kParameterCount> values_;
  mutable std::array<tSlot, 2> slots_;
  std::atomic<uint32_t> generation_{0};  // slots_[generation_ & 1] is live
  std::atomic<int> latency_{0};
  std::mutex swapLock_;  // one rate change at a time; never taken by the audio thread
};

}  // namespace quellar
