// The plug-in's sixteen parameters, described once. The instance, the host texts,
// the editor's bindings and the engine's settings all read this table; a new
// parameter is one row here plus its use in the engine or on the form.
//
// Values are exchanged with the host as 32-bit floats meant to lie in 0 ... 1 and
// are kept as sent (unclamped). A switch is on when the host's value is above 0.5
// and reads back as exactly 0 or 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quellar {

enum tParameterIndex : int {
  kIsolate = 0,
  kGain,
  kEnableCentre,
  kBassCutoff,
  kTrebCutoff,
  kCentreWidth,
  kCentreProfile,
  kPhaseWindow,
  kPhaseProfile,
  kEnableLifter,
  kTrackLow,
  kTrackRange,
  kNodeWidth,
  kLongNodes,
  kTrackNode,
  kShortNode,
  kParameterCount
};

enum class tParameterKind : uint8_t { Switch, Continuous };

// How the host's display text of a parameter is made (see parameter_texts.h) and,
// with it, which physical unit the parameter maps to (see parameter_units.h).
enum class tDisplayKind : uint8_t {
  YesNo,           // "Yes     " / "No      "
  Number,          // the eight-character number text of the stored value (no unit)
  BassHz,          // the bass cut-off in Hz, 50 * 2^(4v)
  TrebHz,          // the treble cut-off in Hz, 2000 * 2^(4v)
  Percent,         // the centre width in %, 50 v, rounded, then "%"
  PiMultiple,      // the stored value's general text, then " pi"
  TrackLowPitch,   // note and Hz of the lowest tracked pitch
  TrackHighPitch,  // note and Hz of the highest tracked pitch
};

// The unit a user reads a parameter in where a format shows values in physical
// units (the LV2 ports); parameter_units.h converts both ways. The profiles and
// the node width stay fractions: the faceplate names shapes and ends there, not a
// unit. So do the node weights, whose scale reads in dB in Isolate mode only
// (see NodeWeight).
enum class tUserUnit : uint8_t {
  Mode,      // 0 Remove, 1 Isolate
  Toggle,    // 0 off, 1 on
  Decibel,   // the output gain, -20 ... +20 dB
  BassHz,    // the bass cut-off, 50 ... 800 Hz
  TrebHz,    // the treble cut-off, 2000 ... 32000 Hz
  Percent,   // the centre width, 0 ... 50 %
  Fraction,  // the stored value itself, 0 ... 1
  PitchHz,   // the lowest tracked pitch, 65.4 ... 523.2 Hz (C2 ... C5)
  // The tracked range as the interval from the lowest to the highest tracked
  // pitch, 1 ... 4 octaves, as the faceplate's scale reads it. The highest pitch
  // itself (in the VST 2 text) moves with TrackLow, so it cannot be this port's
  // value in Hz: a port must mean the same whatever the other ports hold, since
  // hosts save, automate and interpolate each port on its own.
  Octaves,
  PiMultiple,  // the phase window in multiples of pi, 1/256 ... 1, as the faceplate reads it
};

struct tParameterInfo {
  const char* Name;  // as the host shows it, padded with spaces to 13 characters
  // The LV2 port symbol: the key under which hosts save sessions and presets.
  // Never changed once released, whatever becomes of the name. The three ports
  // whose values became physical units (Hz, octaves, multiples of pi) took new
  // symbols with them: a session saved while they carried 0 ... 1 then starts
  // them at their defaults instead of reading a fraction as Hz.
  const char* Symbol;
  tParameterKind Kind;
  float Default;
  tDisplayKind Display;
  tUserUnit User;
};

inline constexpr std::array<tParameterInfo, kParameterCount> kParameterTable{{
    {"Isolate      ", "isolate", tParameterKind::Switch, 0.0f, tDisplayKind::YesNo, tUserUnit::Mode},
    {"Gain         ", "gain", tParameterKind::Continuous, 0.5f, tDisplayKind::Number, tUserUnit::Decibel},
    {"EnableCentre ", "enable_centre", tParameterKind::Switch, 1.0f, tDisplayKind::YesNo, tUserUnit::Toggle},
    {"BassCutoff   ", "bass_cutoff", tParameterKind::Continuous, 0.25f, tDisplayKind::BassHz, tUserUnit::BassHz},
    {"TrebCutoff   ", "treb_cutoff", tParameterKind::Continuous, 1.0f, tDisplayKind::TrebHz, tUserUnit::TrebHz},
    {"CentreWidth  ", "centre_width", tParameterKind::Continuous, 0.2f, tDisplayKind::Percent, tUserUnit::Percent},
    {"CentreProfile", "centre_profile", tParameterKind::Continuous, 0.6f, tDisplayKind::Number, tUserUnit::Fraction},
    {"PhaseWindow  ", "phase_window_pi", tParameterKind::Continuous, 0.6f, tDisplayKind::PiMultiple,
     tUserUnit::PiMultiple},
    {"PhaseProfile ", "phase_profile", tParameterKind::Continuous, 0.6f, tDisplayKind::Number, tUserUnit::Fraction},
    {"EnableLifter ", "enable_lifter", tParameterKind::Switch, 0.0f, tDisplayKind::YesNo, tUserUnit::Toggle},
    {"TrackLow     ", "track_low_hz", tParameterKind::Continuous, 0.5f, tDisplayKind::TrackLowPitch, tUserUnit::PitchHz},
    {"TrackRange   ", "track_range_oct", tParameterKind::Continuous, 0.25f, tDisplayKind::TrackHighPitch,
     tUserUnit::Octaves},
    {"NodeWidth    ", "node_width", tParameterKind::Continuous, 0.2f, tDisplayKind::Number, tUserUnit::Fraction},
    {"LongNodes    ", "long_nodes", tParameterKind::Continuous, 0.3f, tDisplayKind::Number, tUserUnit::Fraction},
    {"TrackNode    ", "track_node", tParameterKind::Continuous, 0.3f, tDisplayKind::Number, tUserUnit::Fraction},
    {"ShortNode    ", "short_node", tParameterKind::Continuous, 0.3f, tDisplayKind::Number, tUserUnit::Fraction},
}};

constexpr bool IsParameter(int index) { return index >= 0 && index < kParameterCount; }
constexpr bool IsSwitch(int index) {
  return IsParameter(index) && kParameterTable[static_cast<std::size_t>(index)].Kind == tParameterKind::Switch;
}

// The host's value of a switch: on above 0.5 (0.5 itself and NaN are off).
constexpr bool SwitchOn(float value) { return value > 0.5f; }

// The sixteen values in index order, as the host sees them (switches as 0 or 1).
// Default-constructed, it holds the table's defaults.
struct tParameterValues {
  std::array<float, kParameterCount> Values = Defaults();

  float operator[](int index) const { return IsParameter(index) ? Values[static_cast<std::size_t>(index)] : 0.0f; }
  float& operator[](int index) { return Values[static_cast<std::size_t>(index)]; }
  bool On(int index) const { return SwitchOn((*this)[index]); }

  static constexpr std::array<float, kParameterCount> Defaults() {
    std::array<float, kParameterCount> d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = kParameterTable[i].Default;
    return d;
  }
};

// What the editor sees of the instance's parameters.
class IQuellarParameters {
 public:
  virtual ~IQuellarParameters() = default;
  virtual tParameterValues ReadParameters() const = 0;
  // Stores one value as the editor's control shows it (a switch as on or off)
  // and returns the value as stored; the host is not told.
  virtual float WriteParameter(int index, float value) = 0;
};

}  // namespace quellar
