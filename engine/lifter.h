// Cepstral lifter and pitch tracker: the optional middle stage of a spectral frame.
//
// Contract:
// - Input and output: the two half-spectra of one frame, each N + 2 floats in the
//   unpacked layout (bin k of 0 .. N/2 at elements 2k, 2k + 1; see fft.h), worked
//   on in place. N is a power of two, 2 .. kMaxFrameLength (16384).
// - Per channel: tilt the band i0 .. i1, go to log-polar form, inverse RealFFT
//   into the cepstrum (N/2 times its normalised value), track the lag of the
//   strongest periodicity in the pitch range, scale the cepstrum around four
//   nodes related to that lag, divide by N/2, forward RealFFT, back to
//   rectangular form and undo the tilt.
// - The lifter curve is the caller's array of at least N floats; nothing here
//   allocates. Near-silent bins receive a random magnitude from the caller's
//   generator, drawn bin by bin in ascending order.
// - The per-bin conversions (log_polar.cpp) run on the batch functions of
//   vector_math.h, or on libm bin by bin when its path is the reference; a bin's
//   floats agree between the two but for rare ones a float apart.
// - Latency: none. The tracker keeps no state between frames.
// - Every float that becomes an index is clamped first, so absurd parameter values
//   (huge, negative, NaN, infinite) only give empty ranges or skipped nodes.
#pragma once

#include <cstdint>
#include <random>

#include "engine/frame_settings.h"

namespace quellar {

// Source of the random magnitudes given to near-silent bins; one per owner.
using tLifterNoise = std::minstd_rand;

struct tLogPolar {
  float logMagnitude;
  float phase;
};

struct tRect {
  float re;
  float im;
};

// (0.5 ln(re^2 + im^2), four-quadrant phase of (im, re)); a power below 1e-9 is
// replaced by a random one between 0.5e-9 and 1e-9.
tLogPolar RectToLogPolar(float re, float im, tLifterNoise& noise);

// (e^m cos phi, e^m sin phi).
tRect LogPolarToRect(float logMagnitude, float phase);

// Adds a raised-cosine node of peak `weight` at lag `centre` (half-width
// width div 2, or a single lag for widths 0 and 1) and its mirror about
// (N - 1) / 2 to curve[0 .. N-1]. Centres at or above N div 2 are skipped;
// negative widths add nothing.
void AddNode(float* curve, int N, int centre, float weight, int width);

// Everything the lifter needs of one frame, derived from the frame's settings.
struct tLifterFrame {
  int N = 0;
  int64_t i0 = 1;    // tilt band start, round(TrackLowHz / binHz)
  int64_t i1 = 0;    // tilt band end, 4 * round(TrackHighHz / binHz); may lie above N/2
  int64_t iMin = 1;  // lag range, trunc(fs / TrackHighHz) - 1 ...
  int64_t iMax = 0;  // ... trunc(fs / TrackLowHz) - 1, before clipping to 0 .. N/2
  float longWeight = 0.0f;
  float trackWeight = 0.0f;
  float shortWeight = 0.0f;
  float nodeWidth = 0.0f;
};

tLifterFrame MakeLifterFrame(const tFrameSettings& s, int N);

// Tilt factor of bin k inside the band: 1 at i0 rising linearly to 6 at i1.
double TiltAt(const tLifterFrame& f, int64_t k);

// The stages of ApplyLifter, each on one channel's array of N + 2 floats. The
// per-bin conversions also take a range of bins, begin ... end - 1 within
// 0 .. N/2; running consecutive ranges is the same as running the whole.
void SpectrumToLogPolar(float* p, const tLifterFrame& f, tLifterNoise& noise);
void SpectrumToLogPolar(float* p, const tLifterFrame& f, tLifterNoise& noise, int begin, int end);
void LogPolarToCepstrum(float* p, int N);
// The smallest lag of iMin .. iMax (within 0 .. N/2) with the largest positive
// min(cL[i] + cL[N-1-i], cR[i] + cR[N-1-i]); -1 when no sum is above 0.
int TrackLag(const float* cL, const float* cR, const tLifterFrame& f);
// curve[0 .. N-1]: zero, then the four nodes of `lag`.
void BuildLifterCurve(float* curve, int lag, const tLifterFrame& f);
void LiftCepstrum(float* c, const float* curve, int N);
void CepstrumToLogPolar(float* p, int N);
void LogPolarToSpectrum(float* p, const tLifterFrame& f);
void LogPolarToSpectrum(float* p, const tLifterFrame& f, int begin, int end);
// Tracks the lag of the two cepstra and lifts both around its nodes; returns the
// lag (-1: none, the cepstra stay). `curve` as for ApplyLifter.
int TrackAndLift(float* cL, float* cR, const tLifterFrame& f, float* curve, int curveLen);

// The whole stage on both channels. `curve` must hold curveLen >= N floats, or
// no node is applied. Returns the tracked lag, -1 for none.
int ApplyLifter(float* left, float* right, const tLifterFrame& f, float* curve, int curveLen, tLifterNoise& noise);

}  // namespace quellar
