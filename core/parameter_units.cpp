/*
 * Converts stored parameter values to physical units and back, and assembles the engine's settings
 * from them. Each forward function has an inverse built on the same constants, so the two must
 * change together. UserValueOf and ValueOfUser choose a pair by the table's user unit, while
 * FrameSettingsOf calls the forward functions directly. Nothing is clamped, so a stored value
 * outside 0 ... 1 gives a result outside the documented range.
 */
#include "core/parameter_units.h"

#include <cmath>

#include "core/pitch.h"

namespace quellar {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Long double parameters keep the product and power wide until the single rounding to float:
// BassHz(0.25) is 50 * 2^1, or 100.
float Exp2Scaled(long double base, long double exponent) { return static_cast<float>(base * std::exp2(exponent)); }
}  // namespace

float GainDb(float gain) { return (gain - 0.5f) * 40.0f; }

float OutputGain(float gain) {
  const float dB = GainDb(gain);
  return std::pow(10.0f, dB / 20.0f);
}

float BassHz(float bassCutoff) { return Exp2Scaled(50.0L, 4.0L * bassCutoff); }

float TrebHz(float trebCutoff) { return Exp2Scaled(2000.0L, 4.0L * trebCutoff); }

float CentreWidthPercent(float centreWidth) { return static_cast<float>(50.0L * centreWidth); }

float TrackRangeOctaves(float trackRange) { return static_cast<float>(3.0L * trackRange + 1.0L); }

float PhaseWindowPi(float phaseWindow) { return Exp2Scaled(1.0L, (phaseWindow - 1.0L) * 8.0L); }

float GainOfDb(double dB) { return static_cast<float>(static_cast<long double>(dB) / 40.0L + 0.5L); }

// Needs hz above 0, since the logarithm has no finite value otherwise. 800 Hz gives log2(16) / 4 =
// 1, and 25 Hz gives -0.25.
float BassCutoffOfHz(double hz) { return static_cast<float>(std::log2(hz / 50.0L) / 4.0L); }

float TrebCutoffOfHz(double hz) { return static_cast<float>(std::log2(hz / 2000.0L) / 4.0L); }

float CentreWidthOfPercent(double percent) { return static_cast<float>(percent / 50.0L); }

// 65.4 and 3 mirror TrackLowToHz in pitch.h; changing one side alone breaks the round trip.
float TrackLowOfHz(double hz) { return static_cast<float>(std::log2(hz / 65.4L) / 3.0L); }

float TrackRangeOfOctaves(double octaves) { return static_cast<float>((octaves - 1.0L) / 3.0L); }

// The cast selects the long double log2; the other logarithmic inverses get it by dividing by a
// long double literal.
float PhaseWindowOfPi(double multiple) {
  return static_cast<float>(std::log2(static_cast<long double>(multiple)) / 8.0L + 1.0L);
}

float UserValueOf(int index, float value) {
  if (!IsParameter(index)) return value;
  switch (kParameterTable[static_cast<std::size_t>(index)].User) {
    case tUserUnit::Decibel: return GainDb(value);
    case tUserUnit::BassHz: return BassHz(value);
    case tUserUnit::TrebHz: return TrebHz(value);
    case tUserUnit::Percent: return CentreWidthPercent(value);
    case tUserUnit::PitchHz: return TrackLowToHz(value);
    case tUserUnit::Octaves: return TrackRangeOctaves(value);
    case tUserUnit::PiMultiple: return PhaseWindowPi(value);
    case tUserUnit::Mode:
    case tUserUnit::Toggle:
    case tUserUnit::Fraction: break;
  }
  return value;
}

// Must pair each unit with the inverse of the function UserValueOf uses for it. Switch values pass
// through without being snapped to 0 or 1.
float ValueOfUser(int index, double user) {
  if (!IsParameter(index)) return static_cast<float>(user);
  switch (kParameterTable[static_cast<std::size_t>(index)].User) {
    case tUserUnit::Decibel: return GainOfDb(user);
    case tUserUnit::BassHz: return BassCutoffOfHz(user);
    case tUserUnit::TrebHz: return TrebCutoffOfHz(user);
    case tUserUnit::Percent: return CentreWidthOfPercent(user);
    case tUserUnit::PitchHz: return TrackLowOfHz(user);
    case tUserUnit::Octaves: return TrackRangeOfOctaves(user);
    case tUserUnit::PiMultiple: return PhaseWindowOfPi(user);
    case tUserUnit::Mode:
    case tUserUnit::Toggle:
    case tUserUnit::Fraction: break;
  }
  return static_cast<float>(user);
}

// Starts from the stored value rather than PhaseWindowPi's result, which is already rounded to
// float.
float PhaseWindowRadians(float phaseWindow) {
  return static_cast<float>(kPi * std::exp2((static_cast<double>(phaseWindow) - 1.0) * 8.0));
}

// At x = 0.3, Isolate gives 10^0.3 - 1, about 0.995 (6 dB up), and Remove gives -0.6, a peak
// factor of 0.4. Zero leaves the signal unchanged in both modes; in Remove mode 0.5 cancels the
// peak and larger values invert it.
float NodeWeight(float x, bool isolate) {
  const double v = x;
  if (isolate) return static_cast<float>(std::pow(10.0, 20.0 * v / 20.0) - 1.0);
  return static_cast<float>(-2.0 * v);
}

tFrameSettings FrameSettingsOf(const tParameterValues& v, float sampleRate) {
  tFrameSettings s;
  s.sampleRate = sampleRate;
  s.outputGain = OutputGain(v[kGain]);
  s.isolate = v.On(kIsolate);
  s.enableCentre = v.On(kEnableCentre);
  s.enableLifter = v.On(kEnableLifter);
  s.bassHz = BassHz(v[kBassCutoff]);
  s.trebHz = TrebHz(v[kTrebCutoff]);
  s.centreWidth = v[kCentreWidth];
  s.centreProfile = v[kCentreProfile];
  s.phaseProfile = v[kPhaseProfile];
  s.phaseWindow = PhaseWindowRadians(v[kPhaseWindow]);
  s.trackLowHz = TrackLowToHz(v[kTrackLow]);
  // Uses the trackLowHz set just above, so that line must come first. The display text derives the
  // highest pitch the same way and therefore agrees with the engine.
  s.trackHighHz = TrackRangeToHz(s.trackLowHz, v[kTrackRange]);
  s.nodeWidth = v[kNodeWidth];
  // The three weights read s.isolate, which must already be set.
  s.longWeight = NodeWeight(v[kLongNodes], s.isolate);
  s.trackWeight = NodeWeight(v[kTrackNode], s.isolate);
  s.shortWeight = NodeWeight(v[kShortNode], s.isolate);
  return s;
}

}  // namespace quellar
