#include "engine/centre_processor.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <new>

#include "engine/fft.h"
#include "engine/frame_length.h"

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

// A profile weight at position w (0 at BassHz, 1 at TrebHz on a log axis);
// c = 2 * profile - 1.
float ProfileWeight(double c, double w) { return static_cast<float>(c < 0.0 ? 1.0 + c * w : 1.0 - c * (1.0 - w)); }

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
  if (d > 4.0 * kPi) {
    // Far outside the range of PhaseOf: fold in one step instead of looping.
    d = std::fmod(d, kPi);
    if (d == 0.0) d = kPi;
  }
  while (d > kPi) d -= kPi;
  return static_cast<float>(d / kPi);
}

// The frame's values, taken once at its start.
struct TCentreProcessor::tFrameValues {
  bool isolate;
  bool lifter;
  float binHz;     // fs / N
  float width;     // CentreWidth, unscaled
  float phaseWin;  // radians
  float bassHz;
  float trebHz;
  float trackLowHz;

  float FrequencyOf(int k) const { return static_cast<float>(k * static_cast<double>(binHz)); }
};

TCentreProcessor::TCentreProcessor() : TCentreProcessor(0x51A7E5EDu) {}

TCentreProcessor::TCentreProcessor(uint32_t seed)
    : CentreTable(kMaxBins, 0.0f),
      PhaseTable(kMaxBins, 0.0f),
      BinIsCentre(kMaxBins, 0),
      GainL(kMaxBins, 0.0f),
      GainR(kMaxBins, 0.0f),
      DryL(2 * kMaxBins, 0.0f),
      DryR(2 * kMaxBins, 0.0f),
      Noise(seed) {}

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

void TCentreProcessor::AnalysisPass(const float* left, const float* right, int N, const tFrameValues& v) {
  for (int k = 1; k < N / 2; ++k) {
    const float reL = left[2 * k];
    const float imL = left[2 * k + 1];
    const float reR = right[2 * k];
    const float imR = right[2 * k + 1];
    DryL[2 * k] = reL;
    DryL[2 * k + 1] = imL;
    DryR[2 * k] = reR;
    DryR[2 * k + 1] = imR;

    const float f = v.FrequencyOf(k);
    if (!(v.bassHz < f && f < v.trebHz)) {
      BinIsCentre[k] = 0;
      continue;
    }

    bool levelPass = false;
    const double powerL = static_cast<double>(reL) * reL + static_cast<double>(imL) * imL;
    const double powerR = static_cast<double>(reR) * reR + static_cast<double>(imR) * imR;
    if (powerL > kSilentPower && powerR > kSilentPower) {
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
      levelPass = static_cast<double>(v.width) * CentreTable[k] > rel;
    }

    const float d = PhaseDistance(PhaseOf(reL, imL), PhaseOf(reR, imR));
    const bool phasePass = static_cast<double>(v.phaseWin) * PhaseTable[k] > d;
    BinIsCentre[k] = levelPass && phasePass ? 1 : 0;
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

void TCentreProcessor::RunLifter(float* left, float* right, int N, const tFrameSettings& s) {
  const tLifterFrame lf = MakeLifterFrame(s, N);
  TrackedLagOfLastFrame = ApplyLifter(left, right, lf, LifterCurve.get(), LifterCurveLen, Noise);
}

void TCentreProcessor::ProcessSpectra(float* left, float* right, int N, const tFrameSettings& settings) noexcept {
  const tMaskedExceptions masked;
  TrackedLagOfLastFrame = -1;
  if (left == nullptr || right == nullptr || !IsValidFrameLength(N)) return;
  const tFrameSettings s = settings;

  UnpackNyquist(left, N);
  UnpackNyquist(right, N);

  tFrameValues v;
  v.isolate = s.isolate;
  v.binHz = static_cast<float>(static_cast<double>(s.sampleRate) / N);
  v.width = s.centreWidth;
  v.phaseWin = s.phaseWindow;
  v.bassHz = s.bassHz;
  v.trebHz = s.trebHz;
  v.trackLowHz = s.trackLowHz;
  // Without room for its curve (the owner reserves it) the lifter sits this frame out.
  v.lifter = s.enableLifter && ReserveLifter(N);

  UpdateProfiles(N, s);

  if (s.enableCentre) {
    AnalysisPass(left, right, N, v);
  } else if (v.lifter) {
    StoreDryBelow(left, right, N, v);
  }

  if (v.lifter) RunLifter(left, right, N, s);

  if (s.enableCentre) {
    ApplyPass(left, right, N, v);
  } else if (v.lifter && !v.isolate) {
    RestoreDryBelow(left, right, N, v);
  }

  PackNyquist(left, N);
  PackNyquist(right, N);
}

}  // namespace quellar
