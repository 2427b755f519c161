/*
 * Reshapes a stereo frame in the cepstrum around a pitch period common to both channels.
 * ApplyLifter takes each spectrum through log-polar form to a cepstrum, lets TrackAndLift find one
 * lag and scale both cepstra by the same curve, then undoes the conversions in reverse order.
 * MakeLifterFrame derives the bin and lag limits these steps read. The curve buffer is the
 * caller's and is rebuilt for each lag found.
 */
#include "engine/lifter.h"

#include <algorithm>
#include <cmath>

#include "engine/fft.h"
#include "engine/frame_length.h"
#include "engine/round_half_even.h"

namespace quellar {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Far beyond any array index, far inside int64_t: indices are clamped to it
// before conversion, so no float-to-integer conversion can overflow.
constexpr double kIndexLimit = 1099511627776.0;  // 2^40
constexpr double kWidthLimit = 1073741824.0;     // 2^30, a node width that fits an int

// a / b without a division by zero: a zero divisor gives a signed infinity, or
// NaN for 0 / 0.
double Quotient(double a, double b) {
  if (b != 0.0) return a / b;
  if (a > 0.0) return HUGE_VAL;
  if (a < 0.0) return -HUGE_VAL;
  return std::nan("");
}

// An integral double (or an infinity) to int64_t, clamped to +-kIndexLimit.
// The caller handles NaN.
int64_t ClampedIndex(double integral) { return static_cast<int64_t>(std::clamp(integral, -kIndexLimit, kIndexLimit)); }

}  // namespace

void AddNode(float* curve, int N, int centre, float weight, int width) {
  if (curve == nullptr || N < 1) return;
  // The mirrored writes below serve the upper half, so a centre there is dropped: with N = 4096,
  // lag 1100 loses its node at 2200 but keeps 1650.
  if (centre >= N / 2) return;
  const int64_t c = centre;
  // Widths 0 and 1 give a single point; a negative width makes first exceed last, so nothing is
  // drawn.
  const int64_t h = width > 0 ? width / 2 : width;
  const int64_t first = std::max<int64_t>(c - h, 0);
  const int64_t last = std::min<int64_t>(c + h, N - 1);
  for (int64_t i = first; i <= last; ++i) {
    float v;
    if (h == 0) {
      v = weight;
    } else {
      const double x = kPi * static_cast<double>(i - c) / static_cast<double>(h);
      // A raised cosine: the full weight at the centre, half of it at h / 2 and zero at distance
      // h.
      v = static_cast<float>(static_cast<double>(weight) * (1.0 + std::cos(x)) / 2.0);
    }
    curve[i] += v;
    curve[N - 1 - i] += v;
  }
}

tLifterFrame MakeLifterFrame(const tFrameSettings& s, int N) {
  tLifterFrame f;
  if (!IsValidFrameLength(N)) return f;
  f.N = N;
  const double fs = s.sampleRate;
  const float binHz = static_cast<float>(fs / N);
  const float lowHz = s.trackLowHz;
  const float highHz = s.trackHighHz;

  const double lowBin = Quotient(lowHz, binHz);
  const double highBin = Quotient(highHz, binHz);
  if (!std::isnan(lowBin) && !std::isnan(highBin)) {
    f.i0 = ClampedIndex(NearestEven(lowBin));
    f.i1 = 4 * ClampedIndex(NearestEven(highBin));
  }

  const double shortPeriod = Quotient(fs, highHz);
  const double longPeriod = Quotient(fs, lowHz);
  if (!std::isnan(shortPeriod) && !std::isnan(longPeriod)) {
    // At 44100 Hz, 185 to 622 Hz gives lags 69 to 237. A low limit of 0 Hz gives an infinite
    // period, clamped here and cut to N / 2 by TrackLag.
    f.iMin = ClampedIndex(std::trunc(shortPeriod)) - 1;
    f.iMax = ClampedIndex(std::trunc(longPeriod)) - 1;
  }

  f.longWeight = s.longWeight;
  f.trackWeight = s.trackWeight;
  f.shortWeight = s.shortWeight;
  f.nodeWidth = s.nodeWidth;
  return f;
}

double TiltAt(const tLifterFrame& f, int64_t k) {
  // Avoids dividing by zero for an empty range; otherwise the tilt is 1 at i0 and 6 at i1, and is
  // not clamped outside them.
  if (f.i1 == f.i0) return 1.0;
  return 1.0 + 10.0 * 0.5 * static_cast<double>(k - f.i0) / static_cast<double>(f.i1 - f.i0);
}

void LogPolarToCepstrum(float* p, int N) {
  PackNyquist(p, N);
  RealFFT(p, N / 2, -1);
}

int TrackLag(const float* cL, const float* cR, const tLifterFrame& f) {
  const int N = f.N;
  const int64_t first = std::max<int64_t>(f.iMin, 0);
  const int64_t last = std::min<int64_t>(f.iMax, N / 2);
  float best = 0.0f;
  int lag = -1;
  for (int64_t i = first; i <= last; ++i) {
    const int64_t mirror = N - 1 - i;
    const float sumL = cL[i] + cL[mirror];
    const float sumR = cR[i] + cR[mirror];
    // Taking the smaller sum means a peak must be present in both channels to win.
    const float s = sumR < sumL ? sumR : sumL;
    // The strict comparison keeps the shortest lag on a tie, and lag stays -1 when no sum is
    // positive.
    if (s > best) {
      best = s;
      lag = static_cast<int>(i);
    }
  }
  return lag;
}

void BuildLifterCurve(float* curve, int lag, const tLifterFrame& f) {
  const int N = f.N;
  std::fill(curve, curve + N, 0.0f);
  if (lag < 0 || lag > N / 2) return;
  // Lag 100 with nodeWidth 0.2 gives width 30, so nodes at 200, 150, 100 and 50 reach 15 to each
  // side; where nodes overlap, they add up.
  const double w = NearestEven(1.5 * lag * static_cast<double>(f.nodeWidth));
  if (std::isnan(w)) return;
  const int width = static_cast<int>(std::clamp(w, -kWidthLimit, kWidthLimit));
  AddNode(curve, N, 2 * lag, f.longWeight, width);
  AddNode(curve, N, (3 * lag) / 2, f.longWeight, width);
  AddNode(curve, N, lag, f.trackWeight, width);
  AddNode(curve, N, lag / 2, f.shortWeight, width);
}

void LiftCepstrum(float* c, const float* curve, int N) {
  for (int i = 0; i < N; ++i) c[i] = static_cast<float>((1.0 + curve[i]) * c[i]);
}

void CepstrumToLogPolar(float* p, int N) {
  const double half = N / 2;
  // Cancels the gain of N / 2 that the unscaled inverse and forward transforms build up together.
  for (int i = 0; i < N; ++i) p[i] = static_cast<float>(p[i] / half);
  RealFFT(p, N / 2, +1);
  UnpackNyquist(p, N);
}

int TrackAndLift(float* cL, float* cR, const tLifterFrame& f, float* curve, int curveLen) {
  const int lag = TrackLag(cL, cR, f);
  // Without a lag or a large enough curve buffer the cepstra stay as they are, yet the lag is
  // still returned.
  if (lag >= 0 && curve != nullptr && curveLen >= f.N) {
    BuildLifterCurve(curve, lag, f);
    LiftCepstrum(cL, curve, f.N);
    LiftCepstrum(cR, curve, f.N);
  }
  return lag;
}

int ApplyLifter(float* left, float* right, const tLifterFrame& f, float* curve, int curveLen, tLifterNoise& noise) {
  const int N = f.N;
  if (left == nullptr || right == nullptr || !IsValidFrameLength(N)) return -1;
  SpectrumToLogPolar(left, f, noise);
  SpectrumToLogPolar(right, f, noise);
  LogPolarToCepstrum(left, N);
  LogPolarToCepstrum(right, N);

  const int lag = TrackAndLift(left, right, f, curve, curveLen);

  // Runs even when no lag was found, since both arrays hold cepstra by now and must become spectra
  // again.
  CepstrumToLogPolar(left, N);
  CepstrumToLogPolar(right, N);
  LogPolarToSpectrum(left, f);
  LogPolarToSpectrum(right, f);
  return lag;
}

}  // namespace quellar
