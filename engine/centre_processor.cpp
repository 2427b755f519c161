#include "engine/centre_processor.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <new>

#include "engine/fft.h"
#include "engine/frame_length.h"
#include "engine/vector_math.h"

namespace quellar {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSilentPower = 1e-20;
constexpr double kTinyReal = 1e-20;

// Masks every floating-point exception for the frame (arithmetic faults give
// infinities and NaNs) and restores the caller's environment, flags included,
// on the way out.
class tMaskedExceptions {
 public:
  tMaskedExceptions() { std::feholdexcept(&saved_); }
  ~tMaskedExceptions() { std::fesetenv(&saved_); }
  tMaskedExceptions(const tMaskedExceptions&) = delete;
  tMaskedExceptions& operator=(const tMaskedExceptions&) = delete;

 private:
  std::fenv_t saved_;
};

// Slices of a pass over `bins` bins.
int RangesOf(int bins) { return (bins + TCentreProcessor::kBinsPerSlice - 1) / TCentreProcessor::kBinsPerSlice; }

// The lifter's slices: to log-polar form by ranges (left, right), to the
// cepstrum (left, right), track and lift, back (left, right), to rectangular
// form by ranges (left, right).
int LifterSlices(int N) { return 4 * RangesOf(N / 2 + 1) + 5; }

// A profile weight at position w (0 at BassHz, 1 at TrebHz on a log axis);
// c = 2 * profile - 1.
float ProfileWeight(double c, double w) { return static_cast<float>(c < 0.0 ? 1.0 + c * w : 1.0 - c * (1.0 - w)); }

// Bins per batch of AnalysisPass' phases.
constexpr int kPhaseBatch = 128;

// PhaseOf's real part: magnitudes below kTinyReal count as +kTinyReal. With it,
// PhaseOf(re, im) is ReferencePhase(PhaseOfReal(re), im) rounded to float (for a
// NaN im, both give NaN).
double PhaseOfReal(float re) { return std::fabs(static_cast<double>(re)) < kTinyReal ? kTinyReal : re; }

}  // namespace

float PhaseOf(float re, float im) {
  double r = re;
  const double i = im;
  if (std::fabs(r) < kTinyReal) r = kTinyReal;
  const double a = std::atan(i / r);
  if (r < 0.0 && i < 0.0) return static_cast<float>(a - kPi);
  if (r < 0.0) return static_cast<float>(a + kPi);
  return static_cast<float>(a);
}

float PhaseDistance(float a, float b) {
  double d = std::fabs(static_cast<double>(a) - static_cast<double>(b));
  if (!std::isfinite(d)) return std::nanf("");
  if (d > kPi && d <= 2.0 * kPi) {
    // Phases either side of +-pi are close although |a - b| is near 2 pi: past
    // 1.5 pi the way round through pi, 2 pi - |a - b|, is shorter than the fold.
    // Both differences are exact in double, so up to 1.5 pi the fold stands as
    // it was, to the bit.
    return static_cast<float>(std::min(d - kPi, 2.0 * kPi - d) / kPi);
  }
  if (d > 4.0 * kPi) {
    // Far outside the range of PhaseOf: fold in one step instead of looping.
    d = std::fmod(d, kPi);
    if (d == 0.0) d = kPi;
  }
  while (d > kPi) d -= kPi;
  return static_cast<float>(d / kPi);
}

TCentreProcessor::TCentreProcessor() : TCentreProcessor(0x51A7E5EDu) {}

TCentreProcessor::TCentreProcessor(uint32_t seed)
    : CentreTable(kMaxBins, 0.0f),
      PhaseTable(kMaxBins, 0.0f),
      BinIsCentre(kMaxBins, 0),
      GainL(kMaxBins, 0.0f),
      GainR(kMaxBins, 0.0f),
      DryL(2 * kMaxBins, 0.0f),
      DryR(2 * kMaxBins, 0.0f),
      NoiseSeed(seed),
      Noise(seed) {
  PrepareVectorMath();
}

void TCentreProcessor::Restart() noexcept {
  Noise.seed(NoiseSeed);
  TrackedLagOfLastFrame = -1;
}

float TCentreProcessor::CentreWeight(int k) const { return k >= 0 && k < kMaxBins ? CentreTable[k] : 0.0f; }

float TCentreProcessor::PhaseWeight(int k) const { return k >= 0 && k < kMaxBins ? PhaseTable[k] : 0.0f; }

bool TCentreProcessor::IsCentre(int k) const { return k >= 0 && k < kMaxBins && BinIsCentre[k] != 0; }

bool TCentreProcessor::ReserveLifter(int N) noexcept {
  if (N < 1 || N > kMaxLength) return false;
  if (LifterCurveLen >= N) return true;
  float* curve = new (std::nothrow) float[static_cast<size_t>(N) + 4]();
  if (!curve) return false;
  LifterCurve.reset(curve);
  LifterCurveLen = N + 4;
  return true;
}

void TCentreProcessor::UpdateProfiles(int N, const tFrameSettings& s) {
  if (!IsValidFrameLength(N)) return;
  const float binHz = static_cast<float>(static_cast<double>(s.sampleRate) / N);
  if (N == KeyN && binHz == KeyBinHz && s.bassHz == KeyBassHz && s.trebHz == KeyTrebHz &&
      s.centreProfile == KeyCentreProfile && s.phaseProfile == KeyPhaseProfile) {
    return;
  }
  KeyN = N;
  KeyBinHz = binHz;
  KeyBassHz = s.bassHz;
  KeyTrebHz = s.trebHz;
  KeyCentreProfile = s.centreProfile;
  KeyPhaseProfile = s.phaseProfile;

  // Only stored values outside 0 .. 1 can give such a band; the tables stay.
  if (static_cast<double>(s.bassHz) + 1.0 >= s.trebHz) return;

  const double lb = std::log10(static_cast<double>(s.bassHz));
  const double lt = std::log10(static_cast<double>(s.trebHz));
  const double cp = 2.0 * s.centreProfile - 1.0;
  const double pp = 2.0 * s.phaseProfile - 1.0;
  for (int k = 1; k < N / 2; ++k) {
    const float f = static_cast<float>(k * static_cast<double>(binHz));
    if (f < s.bassHz || f > s.trebHz) {
      CentreTable[k] = 0.0f;
      PhaseTable[k] = 0.0f;
      continue;
    }
    const double w = (std::log10(static_cast<double>(f)) - lb) / (lt - lb);
    CentreTable[k] = ProfileWeight(cp, w);
    PhaseTable[k] = ProfileWeight(pp, w);
  }
}

bool TCentreProcessor::LevelsAgree(const float* left, const float* right, int k, const tFrameValues& v) {
  const float reL = left[2 * k];
  const float imL = left[2 * k + 1];
  const float reR = right[2 * k];
  const float imR = right[2 * k + 1];
  DryL[2 * k] = reL;
  DryL[2 * k + 1] = imL;
  DryR[2 * k] = reR;
  DryR[2 * k + 1] = imR;

  const float f = v.FrequencyOf(k);
  if (!(v.bassHz < f && f < v.trebHz)) return false;

  const double powerL = static_cast<double>(reL) * reL + static_cast<double>(imL) * imL;
  const double powerR = static_cast<double>(reR) * reR + static_cast<double>(imR) * imR;
  if (!(powerL > kSilentPower && powerR > kSilentPower)) return false;
  const double al = std::sqrt(powerL);
  const double ar = std::sqrt(powerR);
  if (v.isolate) {
    GainL[k] = al > ar ? static_cast<float>(ar / al) : 1.0f;
    GainR[k] = al > ar ? 1.0f : static_cast<float>(al / ar);
  } else {
    GainL[k] = al > ar ? static_cast<float>((al - ar) / al) : 0.0f;
    GainR[k] = al > ar ? 0.0f : static_cast<float>((ar - al) / ar);
  }
  const double rel = std::fabs(al - ar) / std::min(al, ar);
  return static_cast<double>(v.width) * CentreTable[k] > rel;
}

void TCentreProcessor::AnalysisPass(const float* left, const float* right, int begin, int end, const tFrameValues& v) {
  if (VectorMathPath() == tVectorMathPath::Reference) {
    for (int k = begin; k < end; ++k) {
      // The phases only matter for a bin whose levels agree.
      if (!LevelsAgree(left, right, k, v)) {
        BinIsCentre[k] = 0;
        continue;
      }
      const float d = PhaseDistance(PhaseOf(left[2 * k], left[2 * k + 1]), PhaseOf(right[2 * k], right[2 * k + 1]));
      BinIsCentre[k] = static_cast<double>(v.phaseWin) * PhaseTable[k] > d ? 1 : 0;
    }
    return;
  }
  // The same with the phases of the bins whose levels agree taken together, by
  // VectorPhase, kPhaseBatch bins at a time.
  int bins[kPhaseBatch];
  double reL[kPhaseBatch], imL[kPhaseBatch], reR[kPhaseBatch], imR[kPhaseBatch];
  for (int first = begin; first < end; first += kPhaseBatch) {
    const int last = std::min(first + kPhaseBatch, end);
    int count = 0;
    for (int k = first; k < last; ++k) {
      if (!LevelsAgree(left, right, k, v)) {
        BinIsCentre[k] = 0;
        continue;
      }
      bins[count] = k;
      reL[count] = PhaseOfReal(left[2 * k]);
      imL[count] = left[2 * k + 1];
      reR[count] = PhaseOfReal(right[2 * k]);
      imR[count] = right[2 * k + 1];
      ++count;
    }
    VectorPhase(reL, imL, reL, count);
    VectorPhase(reR, imR, reR, count);
    for (int j = 0; j < count; ++j) {
      const int k = bins[j];
      const float d = PhaseDistance(static_cast<float>(reL[j]), static_cast<float>(reR[j]));
      BinIsCentre[k] = static_cast<double>(v.phaseWin) * PhaseTable[k] > d ? 1 : 0;
    }
  }
}

void TCentreProcessor::StoreDryBelow(const float* left, const float* right, int N, const tFrameValues& v) {
  for (int k = 1; k < N / 2 && v.FrequencyOf(k) < v.trackLowHz; ++k) {
    DryL[2 * k] = left[2 * k];
    DryL[2 * k + 1] = left[2 * k + 1];
    DryR[2 * k] = right[2 * k];
    DryR[2 * k + 1] = right[2 * k + 1];
  }
}

void TCentreProcessor::RestoreDryBelow(float* left, float* right, int N, const tFrameValues& v) {
  for (int k = 1; k < N / 2 && v.FrequencyOf(k) < v.trackLowHz; ++k) {
    left[2 * k] = DryL[2 * k];
    left[2 * k + 1] = DryL[2 * k + 1];
    right[2 * k] = DryR[2 * k];
    right[2 * k + 1] = DryR[2 * k + 1];
  }
}

void TCentreProcessor::ApplyPass(float* left, float* right, int N, const tFrameValues& v) {
  for (int k = 1; k < N / 2; ++k) {
    if (BinIsCentre[k]) {
      left[2 * k] *= GainL[k];
      left[2 * k + 1] *= GainL[k];
      right[2 * k] *= GainR[k];
      right[2 * k + 1] *= GainR[k];
    } else if (v.isolate) {
      left[2 * k] = left[2 * k + 1] = 0.0f;
      right[2 * k] = right[2 * k + 1] = 0.0f;
    }
  }
  if (v.lifter && !v.isolate) RestoreDryBelow(left, right, N, v);
}

int TCentreProcessor::SliceCount(int N, const tFrameSettings& s) const noexcept {
  if (!IsValidFrameLength(N)) return 1;
  int count = 2;  // begin, end
  if (s.enableCentre)
    count += RangesOf(N / 2 - 1);
  else if (s.enableLifter)
    count += 1;  // the dry bins below the tracked range
  if (s.enableLifter) count += LifterSlices(N);
  return count;
}

void TCentreProcessor::ProcessSpectra(float* left, float* right, int N, const tFrameSettings& settings) noexcept {
  const tFrameSettings s = settings;
  const int count = SliceCount(N, s);
  for (int i = 0; i < count; ++i) ProcessSlice(i, left, right, N, s);
}

void TCentreProcessor::ProcessSlice(int slice, float* left, float* right, int N, const tFrameSettings& s) noexcept {
  const tMaskedExceptions masked;
  if (slice == 0) return BeginFrame(left, right, N, s);
  if (!Frame.valid) return;
  if (slice == SliceCount(N, s) - 1) return EndFrame(left, right, N);
  int i = slice - 1;
  if (s.enableCentre) {
    const int ranges = RangesOf(N / 2 - 1);
    if (i < ranges) {
      const int begin = 1 + i * kBinsPerSlice;
      return AnalysisPass(left, right, begin, std::min(begin + kBinsPerSlice, N / 2), Frame);
    }
    i -= ranges;
  } else if (s.enableLifter) {
    if (i == 0) {
      if (Frame.lifter) StoreDryBelow(left, right, N, Frame);
      return;
    }
    i -= 1;
  }
  if (Frame.lifter) LifterSlice(i, left, right, N);
}

void TCentreProcessor::BeginFrame(float* left, float* right, int N, const tFrameSettings& s) {
  TrackedLagOfLastFrame = -1;
  Frame.valid = left != nullptr && right != nullptr && IsValidFrameLength(N);
  if (!Frame.valid) return;

  UnpackNyquist(left, N);
  UnpackNyquist(right, N);

  tFrameValues& v = Frame;
  v.isolate = s.isolate;
  v.centre = s.enableCentre;
  v.binHz = static_cast<float>(static_cast<double>(s.sampleRate) / N);
  v.width = s.centreWidth;
  v.phaseWin = s.phaseWindow;
  v.bassHz = s.bassHz;
  v.trebHz = s.trebHz;
  v.trackLowHz = s.trackLowHz;
  // Without room for its curve (the owner reserves it) the lifter sits this frame out.
  v.lifter = s.enableLifter && ReserveLifter(N);
  if (v.lifter) LifterFrame = MakeLifterFrame(s, N);

  UpdateProfiles(N, s);
}

void TCentreProcessor::LifterSlice(int slice, float* left, float* right, int N) {
  const tLifterFrame& f = LifterFrame;
  const int ranges = RangesOf(N / 2 + 1);
  float* const channels[2] = {left, right};
  int i = slice;
  if (i < 2 * ranges) {
    const int begin = (i % ranges) * kBinsPerSlice;
    return SpectrumToLogPolar(channels[i / ranges], f, Noise, begin, begin + kBinsPerSlice);
  }
  i -= 2 * ranges;
  if (i < 2) return LogPolarToCepstrum(channels[i], N);
  i -= 2;
  if (i == 0) {
    TrackedLagOfLastFrame = TrackAndLift(left, right, f, LifterCurve.get(), LifterCurveLen);
    return;
  }
  i -= 1;
  if (i < 2) return CepstrumToLogPolar(channels[i], N);
  i -= 2;
  if (i < 2 * ranges) {
    const int begin = (i % ranges) * kBinsPerSlice;
    return LogPolarToSpectrum(channels[i / ranges], f, begin, begin + kBinsPerSlice);
  }
}

void TCentreProcessor::EndFrame(float* left, float* right, int N) {
  const tFrameValues& v = Frame;
  if (v.centre) {
    ApplyPass(left, right, N, v);
  } else if (v.lifter && !v.isolate) {
    RestoreDryBelow(left, right, N, v);
  }
  PackNyquist(left, N);
  PackNyquist(right, N);
}

}  // namespace quellar
