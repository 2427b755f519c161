/*
 * Turns stored parameter values into the strings a host displays. ParameterDisplay picks the
 * format from the table's display kind, converts the value to Hz or percent where that kind calls
 * for it, and passes it to a number or pitch formatter. PitchText joins the results of
 * HzToNoteName and RoundedText. No state is kept between calls.
 */
#include "core/parameter_texts.h"

#include <cmath>
#include <cstdio>

#include "core/float_text.h"
#include "engine/round_half_even.h"
#include "core/parameter_units.h"
#include "core/pitch.h"

namespace quellar {

namespace {

// Semitones above A.
const char* const kNoteNames[13] = {"A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A"};

}  // namespace

const char* ParameterName(int index) {
  return IsParameter(index) ? kParameterTable[static_cast<size_t>(index)].Name : nullptr;
}

std::string ParameterDisplay(int index, const tParameterValues& values) {
  if (!IsParameter(index)) return {};
  const float v = values[index];
  char text[64];
  switch (kParameterTable[static_cast<size_t>(index)].Display) {
    case tDisplayKind::YesNo: return values.On(index) ? "Yes     " : "No      ";
    case tDisplayKind::Number: FloatToShortText(v, text, sizeof text); return text;
    case tDisplayKind::BassHz: FloatToShortText(BassHz(v), text, sizeof text); return text;
    case tDisplayKind::TrebHz: FloatToShortText(TrebHz(v), text, sizeof text); return text;
    case tDisplayKind::Percent: return RoundedText(CentreWidthPercent(v)) + "%";
    case tDisplayKind::PiMultiple: FloatGeneralText(v, text, sizeof text); return std::string(text) + " pi";
    case tDisplayKind::TrackLowPitch: return PitchText(TrackLowToHz(v));
    // The range is an interval above TrackLow, so this text changes when either parameter moves.
    case tDisplayKind::TrackHighPitch: return PitchText(TrackRangeToHz(TrackLowToHz(values[kTrackLow]), v));
  }
  return {};
}

// Folds hz by octaves into 440 up to 880, counting in k, then rounds to semitones: 185 Hz doubles
// twice to 740, nine semitones above A, giving F#3. Negative input also returns "0".
std::string HzToNoteName(float hz) {
  if (hz < 1e-9f) return "0";
  if (!std::isfinite(hz)) return "?";  // the octave fold would never end
  int k = 0;
  while (hz < 440.0f) {
    hz = hz * 2.0f;
    --k;
  }
  while (hz >= 880.0f) {
    hz = hz / 2.0f;
    ++k;
  }
  const float ratio = hz / 440.0f;
  // A pitch just under 880 Hz rounds up to 12, hence the second A ending the table.
  const double s = NearestEven(12.0 * std::log2(static_cast<double>(ratio)));
  if (!(s >= 0.0 && s <= 12.0)) return "?";
  const int semis = static_cast<int>(s);
  if (semis >= 3) ++k;  // the octave number changes at C
  return std::string(kNoteNames[semis]) + std::to_string(k + 4);
}

std::string RoundedText(float v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e7f) return "  Huge! ";
  return std::to_string(static_cast<long>(NearestEven(static_cast<double>(v))));
}

std::string PitchText(float hz) { return HzToNoteName(hz) + " (" + RoundedText(hz) + ")"; }

}  // namespace quellar
