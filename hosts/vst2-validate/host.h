// The validator's side of the plug-in: loading it inside a case, instances whose calls
// are counted, test signals, and a rig that runs audio blocks and checks each one
// (guard words, unwritten samples, a changed input, NaN, infinity, subnormals).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/vst2/vst2_abi.h"
#include "renderer/lib/guarded_channels.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/parameter_settings.h"
#include "renderer/lib/plugin_library.h"
#include "hosts/vst2-validate/figures.h"
#include "hosts/vst2-validate/validator.h"

namespace vv {

// Answers audioMasterVersion with 2400 and everything else with 0; never allocates.
intptr_t ValidatorHostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                               float opt);

class tInstance {
 public:
  explicit tInstance(std::unique_ptr<qhost::tHostedEffect> effect) : fx_(std::move(effect)) {}
  vst2::AEffect* Raw() const { return fx_->Raw(); }

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
  void SetParameter(int32_t index, float value);
  float GetParameter(int32_t index);
  void Replacing(float** in, float** out, int32_t frames);
  void Accumulating(float** in, float** out, int32_t frames);

  // open, sample rate, block size, resume.
  void Start(float rate, int32_t blockSize);
  void Suspend() { Dispatch(vst2::effMainsChanged, 0, 0); }
  void Resume() { Dispatch(vst2::effMainsChanged, 0, 1); }
  void Close();
  // effClose with the given arguments; the instance must not be used afterwards.
  void CloseWith(int32_t index, intptr_t value, void* ptr, float opt);
  // A text request into a zeroed buffer of `size` bytes, cut at its first zero.
  std::string Text(int32_t opcode, int32_t index, size_t size = 256);
  // Sets each NAME=VALUE (or INDEX=VALUE); fails the case, setting nothing, for a name
  // the plug-in does not have.
  bool Apply(const std::vector<qhost::tParameterSetting>& settings, class tCase& c);

  int32_t Inputs() const { return Raw()->numInputs; }
  int32_t Outputs() const { return Raw()->numOutputs; }
  int32_t Params() const { return Raw()->numParams; }

 private:
  std::unique_ptr<qhost::tHostedEffect> fx_;
};

class tPlugin {
 public:
  // Loads the plug-in under test; fails the case when it cannot.
  bool Load(tCase& c);
  const qhost::tPluginLibrary& Library() const { return library_; }
  // A new instance (not started); fails the case when the entry refuses.
  std::unique_ptr<tInstance> NewInstance(tCase& c);
  // Load, then one new instance started at `rate` and `blockSize`.
  std::unique_ptr<tInstance> Started(tCase& c, float rate = 44100.0f, int32_t blockSize = 8192);

 private:
  qhost::tPluginLibrary library_;
};

// Test signals, a pure function of (channel, absolute sample index), so any split into
// blocks gives the same samples.
struct tSignal {
  enum class eKind { kSilence, kNoise, kFullScale, kDc, kNyquist, kTiny, kImpulse, kNaN, kInf };
  eKind kind = eKind::kNoise;
  uint64_t seed = 1;
  int64_t at = 0;  // impulse position
  float Sample(int channel, int64_t index) const;
  bool Finite() const { return kind != eKind::kNaN && kind != eKind::kInf; }
  static tSignal Noise(uint64_t seed) { return {eKind::kNoise, seed, 0}; }
  static tSignal Silence() { return {eKind::kSilence, 0, 0}; }
  static tSignal Of(eKind kind) { return {kind, 7, 0}; }
  static tSignal Impulse(int64_t at) { return {eKind::kImpulse, 0, at}; }
};

tSampleFaults ScanSamples(const float* samples, int count);
const char* SignalName(tSignal::eKind kind);

enum class eMode { kReplacing, kReplacingInPlace, kAccumulating };
const char* ModeName(eMode mode);

// Runs blocks of a signal through an instance and checks every block. Capacity is
// fixed; Block() allocates only when recording.
class tAudioRig {
 public:
  tAudioRig(int inputs, int outputs, int capacity);

  // One block of `frames` samples from `signal` starting at the rig's position.
  // `checkFaults`: count NaN/Inf/subnormal output (only sensible for finite input).
  void Block(tInstance& fx, const tSignal& signal, int frames, eMode mode, bool checkFaults = true);
  // The value accumulating blocks find in their outputs beforehand.
  void SetAccumulateBase(float v) { accumulateBase_ = v; }
  void Record(bool on) { record_ = on; }
  const std::vector<float>& Recorded(int channel) const { return recorded_[static_cast<size_t>(channel)]; }
  void ClearRecording();
  int64_t Position() const { return position_; }
  void SetPosition(int64_t p) { position_ = p; }

  // The last block's output (valid until the next block).
  const float* LastOutput(int channel) const { return lastOut_[static_cast<size_t>(channel)]; }

  // Totals since construction.
  uint64_t guardDamage = 0, lostSamples = 0, inputChanged = 0, blocks = 0;
  tSampleFaults faults;
  // Fails the case for any damage, lost sample, changed input or faulty sample, naming
  // `what`; adds the totals to the run's figures. Returns true when clean.
  bool Report(tCase& c, const std::string& what);

 private:
  int inputs_, outputs_, capacity_;
  qhost::tGuardedChannels in_, out_, both_;  // both_: in-place blocks
  std::vector<std::vector<float>> inputCopy_;
  std::vector<std::vector<float>> recorded_;
  std::vector<const float*> lastOut_;
  float accumulateBase_ = 0.25f;
  bool record_ = false;
  int64_t position_ = 0;
  uint64_t reportedGuard_ = 0, reportedLost_ = 0;
  tSampleFaults reportedFaults_;
};

// Bitwise equality of two sample runs; on a difference returns false with its first index.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b, size_t* firstDiff);

// splitmix64: a small deterministic random source for cases and fuzzers.
struct tRandom {
  uint64_t state;
  explicit tRandom(uint64_t seed) : state(seed) {}
  uint64_t Next();
  int Int(int lo, int hi);  // inclusive
  float Unit();             // [0, 1)
  bool Chance(double p) { return Unit() < p; }
};

// Entries of a folder, without the dot entries ("/proc/self/task": threads,
// "/proc/self/fd": open descriptors).
int CountEntries(const char* dir);

}  // namespace vv
