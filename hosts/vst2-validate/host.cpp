/*
 * Drives a VST2 plug-in for the cases and measures what its audio calls do. A tPlugin loads the
 * library and makes tInstance objects, which count their calls into the plug-in in the run's
 * figures. A tAudioRig feeds an instance block by block with samples computed from a tSignal,
 * checks buffers and output after each call and adds up faults until Report turns them into
 * figures and failures. Signals and random numbers are computed from seeds, so the same input can
 * be produced again.
 */
#include "hosts/vst2-validate/host.h"

#include <dirent.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vv {

// Answers the version query and returns 0 to every other opcode, so a plug-in gets no time
// information, automation or other service from this host.
intptr_t ValidatorHostCallback(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

intptr_t tInstance::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  RunFigures().calls.fetch_add(1, std::memory_order_relaxed);
  return Raw()->dispatcher(Raw(), opcode, index, value, ptr, opt);
}

void tInstance::SetParameter(int32_t index, float value) {
  RunFigures().calls.fetch_add(1, std::memory_order_relaxed);
  Raw()->setParameter(Raw(), index, value);
}

float tInstance::GetParameter(int32_t index) {
  RunFigures().calls.fetch_add(1, std::memory_order_relaxed);
  return Raw()->getParameter(Raw(), index);
}

void tInstance::Replacing(float** in, float** out, int32_t frames) {
  RunFigures().calls.fetch_add(1, std::memory_order_relaxed);
  Raw()->processReplacing(Raw(), in, out, frames);
}

void tInstance::Accumulating(float** in, float** out, int32_t frames) {
  RunFigures().calls.fetch_add(1, std::memory_order_relaxed);
  Raw()->process(Raw(), in, out, frames);
}

void tInstance::Start(float rate, int32_t blockSize) {
  Dispatch(vst2::effOpen);
  Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
  Dispatch(vst2::effSetBlockSize, 0, blockSize);
  Resume();
}

void tInstance::Close() {
  RunFigures().calls.fetch_add(1, std::memory_order_relaxed);
  fx_->Close();
}

void tInstance::CloseWith(int32_t index, intptr_t value, void* ptr, float opt) {
  Dispatch(vst2::effClose, index, value, ptr, opt);
  // The wrapper would send effClose again when destroyed; it is let go instead (a few
  // bytes, once per instance closed this way).
  (void)fx_.release();
}

std::string tInstance::Text(int32_t opcode, int32_t index, size_t size) {
  // One byte more than size, and that byte is forced to zero after the call, so a text that fills
  // size bytes without a terminator still ends there.
  std::vector<char> buf(size + 1, 0);
  Dispatch(opcode, index, 0, buf.data());
  buf[size] = 0;
  return buf.data();
}

bool tInstance::Apply(const std::vector<qhost::tParameterSetting>& settings, tCase& c) {
  std::string error;
  RunFigures().calls.fetch_add(settings.size(), std::memory_order_relaxed);
  if (qhost::ApplySettings(*fx_, settings, &error)) return true;
  c.Fail("%s", error.c_str());
  return false;
}

bool tPlugin::Load(tCase& c) {
  std::string error;
  Stage("loading the plug-in");
  if (!library_.Load(Validator().Options().plugin, &error)) {
    c.Fail("%s", error.c_str());
    return false;
  }
  return true;
}

std::unique_ptr<tInstance> tPlugin::NewInstance(tCase& c) {
  std::string error;
  RunFigures().calls.fetch_add(1, std::memory_order_relaxed);
  auto fx = qhost::tHostedEffect::Create(library_, &error, ValidatorHostCallback);
  if (!fx) {
    c.Fail("%s", error.c_str());
    return nullptr;
  }
  return std::make_unique<tInstance>(std::move(fx));
}

std::unique_ptr<tInstance> tPlugin::Started(tCase& c, float rate, int32_t blockSize) {
  if (!library_.Loaded() && !Load(c)) return nullptr;
  auto fx = NewInstance(c);
  if (fx) fx->Start(rate, blockSize);
  return fx;
}

namespace {

// Scatters neighbouring inputs over all 64 bits. Having no state, it lets Sample compute the value
// for a position directly, without the ones before it.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

// The result depends only on the signal, the channel and the absolute position, so cutting the
// same stretch into blocks of other sizes gives the same input.
float tSignal::Sample(int channel, int64_t index) const {
  switch (kind) {
    case eKind::kSilence: return 0.0f;
    case eKind::kNoise: {
      const uint64_t h =
          Mix(seed * 1000003u + static_cast<uint64_t>(channel) * 7919u + Mix(static_cast<uint64_t>(index)));
      // The top 24 bits fit a float exactly. They scale to 0 up to just under 1, and then to -0.25
      // up to just under 0.25; 0x800000, for example, becomes 0.5 and then 0.
      return (static_cast<float>(h >> 40) / static_cast<float>(1 << 24) - 0.5f) * 0.5f;
    }
    case eKind::kFullScale: {
      const uint64_t h = Mix(seed + static_cast<uint64_t>(channel) * 31u + Mix(static_cast<uint64_t>(index)));
      return (h & 1) ? 1.0f : -1.0f;
    }
    case eKind::kDc: return 1.0f;
    case eKind::kNyquist: return (index & 1) ? -1.0f : 1.0f;
    // Below the smallest normal float, about 1.18e-38, so these inputs are subnormal.
    case eKind::kTiny: return (index & 1) ? -1e-40f : 1e-40f;
    case eKind::kImpulse: return index == at ? 1.0f : 0.0f;
    case eKind::kNaN: return std::numeric_limits<float>::quiet_NaN();
    case eKind::kInf:
      return (index & 1) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  return 0.0f;
}

const char* SignalName(tSignal::eKind kind) {
  switch (kind) {
    case tSignal::eKind::kSilence: return "silence";
    case tSignal::eKind::kNoise: return "noise";
    case tSignal::eKind::kFullScale: return "full scale";
    case tSignal::eKind::kDc: return "DC";
    case tSignal::eKind::kNyquist: return "Nyquist";
    case tSignal::eKind::kTiny: return "1e-40";
    case tSignal::eKind::kImpulse: return "impulse";
    case tSignal::eKind::kNaN: return "NaN";
    case tSignal::eKind::kInf: return "Inf";
  }
  return "?";
}

const char* ModeName(eMode mode) {
  switch (mode) {
    case eMode::kReplacing: return "replacing";
    case eMode::kReplacingInPlace: return "replacing in place";
    case eMode::kAccumulating: return "accumulating";
  }
  return "?";
}

// Sentinel samples are not faults of the plug-in's arithmetic: they count as lost.
tSampleFaults ScanSamples(const float* samples, int count) {
  tSampleFaults f;
  for (int i = 0; i < count; ++i) {
    uint32_t b;
    std::memcpy(&b, samples + i, sizeof b);
    if (b == qhost::tGuardedChannels::kSentinelBits) continue;  // counted as lost instead
    // Bits 0x7F800000 have exponent 0xFF and no mantissa and count as Inf; with a mantissa bit set
    // as well, and not skipped above, they count as NaN. 0x00000001 is subnormal. Zero of either
    // sign has neither part and is not counted.
    const uint32_t exponent = (b >> 23) & 0xFF, mantissa = b & 0x7FFFFF;
    if (exponent == 0xFF) {
      if (mantissa)
        ++f.nan;
      else
        ++f.inf;
    } else if (exponent == 0 && mantissa) {
      ++f.subnormal;
    }
  }
  return f;
}

// both_ serves as input and output at once, so it takes the larger channel count: 1 in and 2 out
// need 2.
tAudioRig::tAudioRig(int inputs, int outputs, int capacity)
    : inputs_(inputs),
      outputs_(outputs),
      capacity_(capacity),
      in_(inputs, capacity),
      out_(outputs, capacity),
      both_(inputs > outputs ? inputs : outputs, capacity),
      inputCopy_(static_cast<size_t>(inputs), std::vector<float>(static_cast<size_t>(capacity))),
      recorded_(static_cast<size_t>(outputs)),
      lastOut_(static_cast<size_t>(outputs), nullptr) {}

void tAudioRig::ClearRecording() {
  for (auto& r : recorded_) r.clear();
}

void tAudioRig::Block(tInstance& fx, const tSignal& signal, int frames, eMode mode, bool checkFaults) {
  if (frames > capacity_) frames = capacity_;
  const bool inPlace = mode == eMode::kReplacingInPlace;
  qhost::tGuardedChannels& in = inPlace ? both_ : in_;
  qhost::tGuardedChannels& out = inPlace ? both_ : out_;
  in.SetFrames(frames);
  out.SetFrames(frames);
  if (inPlace) both_.Fill(0.0f);  // channels beyond the inputs start silent
  for (int c = 0; c < inputs_; ++c)
    for (int i = 0; i < frames; ++i) in[c][i] = signal.Sample(c, position_ + i);
  if (!inPlace) {
    // Keeps the input to tell after the call whether the plug-in wrote to it. In place that is its
    // job, so no copy is taken.
    for (int c = 0; c < inputs_; ++c)
      std::memcpy(inputCopy_[static_cast<size_t>(c)].data(), in[c], sizeof(float) * static_cast<size_t>(frames));
    if (mode == eMode::kReplacing)
      out.FillSentinel();
    else
      out.Fill(accumulateBase_);
  }
  if (mode == eMode::kAccumulating)
    fx.Accumulating(in.Channels(), out.Channels(), frames);
  else
    fx.Replacing(in.Channels(), out.Channels(), frames);

  guardDamage += static_cast<uint64_t>(in.GuardDamage());
  // In place both names refer to both_, whose damage has been added already.
  if (!inPlace) guardDamage += static_cast<uint64_t>(out.GuardDamage());
  // Only this mode fills the output with the sentinel, so only here does a remaining one mean a
  // sample that was never written.
  if (mode == eMode::kReplacing) lostSamples += static_cast<uint64_t>(out.SentinelCount());
  if (!inPlace)
    for (int c = 0; c < inputs_; ++c)
      if (std::memcmp(inputCopy_[static_cast<size_t>(c)].data(), in[c], sizeof(float) * static_cast<size_t>(frames)) !=
          0)
        ++inputChanged;
  for (int c = 0; c < outputs_; ++c) {
    // Points into the rig's buffer and is no copy: a later block in the same buffer overwrites
    // what it shows.
    lastOut_[static_cast<size_t>(c)] = out[c];
    if (checkFaults) faults += ScanSamples(out[c], frames);
    if (record_)
      recorded_[static_cast<size_t>(c)].insert(recorded_[static_cast<size_t>(c)].end(), out[c], out[c] + frames);
  }
  position_ += frames;
  ++blocks;
}

// The run's figures get only what is new since the last report, while messages and result use the
// rig's totals. With 3 lost samples at the first report and 5 at the second, the figures gain 3
// and then 2, and the second message says 5. A rig that has failed keeps returning false as long
// as its counters stand.
bool tAudioRig::Report(tCase& c, const std::string& what) {
  tFigures& f = RunFigures();
  f.canaryOverruns += guardDamage - reportedGuard_;
  f.lostSamples += lostSamples - reportedLost_;
  f.nanSamples += faults.nan - reportedFaults_.nan;
  f.infSamples += faults.inf - reportedFaults_.inf;
  f.subnormalSamples += faults.subnormal - reportedFaults_.subnormal;
  reportedGuard_ = guardDamage;
  reportedLost_ = lostSamples;
  reportedFaults_ = faults;
  bool clean = true;
  if (guardDamage)
    clean = false, c.Fail("%s: %llu guard words overwritten", what.c_str(), (unsigned long long)guardDamage);
  if (lostSamples)
    clean = false, c.Fail("%s: %llu output samples never written", what.c_str(), (unsigned long long)lostSamples);
  if (inputChanged)
    clean = false,
    c.Fail("%s: input changed in %llu out-of-place channel blocks", what.c_str(), (unsigned long long)inputChanged);
  if (faults.Total())
    clean = false,
    c.Fail("%s: %llu NaN, %llu Inf, %llu subnormal output samples", what.c_str(), (unsigned long long)faults.nan,
           (unsigned long long)faults.inf, (unsigned long long)faults.subnormal);
  return clean;
}

// Compares bits, not values: 0.0 and -0.0 differ, and equal NaN patterns match. If one vector is a
// prefix of the other, the first difference is the shorter length.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b, size_t* firstDiff) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
      if (firstDiff) *firstDiff = i;
      return false;
    }
  if (a.size() != b.size()) {
    if (firstDiff) *firstDiff = n;
    return false;
  }
  return true;
}

uint64_t tRandom::Next() {
  state += 0x9E3779B97F4A7C15ull;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Both ends are included, and lo must not exceed hi. For -3 to 3 span is 7, and a draw of 10 gives
// 10 % 7 = 3, so the result is 0. The 64-bit difference keeps a wide range from overflowing.
int tRandom::Int(int lo, int hi) {
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
  return lo + static_cast<int>(Next() % span);
}

float tRandom::Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

// Listing /proc/self/fd also counts the descriptor opendir holds; it is in each count, so
// comparing two still works. A directory that cannot be opened gives 0.
int CountEntries(const char* dir) {
  int n = 0;
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

}  // namespace vv
