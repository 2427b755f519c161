/*
 * Makes the texts shown for parameters: fixed-width names, and frequencies as the nearest note
 * with the rounded Hz behind it. Nothing here keeps state.
 */
#include "shell/parameter_texts.h"

#include <cmath>
#include <cstdio>

#include "shell/parameter_interface.h"

namespace quellar {

namespace {

const char* const kNames[kParameterCount] = {
    "Isolate      ", "Gain         ", "EnableCentre ", "BassCutoff   ",
    "TrebCutoff   ", "CentreWidth  ", "CentreProfile", "PhaseWindow  ",
    "PhaseProfile ", "EnableLifter ", "TrackLow     ", "TrackRange   ",
    "NodeWidth    ", "LongNodes    ", "TrackNode    ", "ShortNode    ",
};

// Semitones above A.
const char* const kNoteNames[13] = {"A",  "Bb", "B",  "C",  "C#", "D", "Eb",
                                    "E",  "F",  "F#", "G",  "Ab", "A"};

}  // namespace

const char* ParameterName(int index) {
  return index >= 0 && index < kParameterCount ? kNames[index] : nullptr;
}

std::string HzToNoteName(float hz) {
  if (hz < 1e-9f) return "0";
  if (!std::isfinite(hz)) return "?";  // the octave fold would never end
  int k = 0;
  // Folds the pitch into 440 up to 880 Hz, counting octaves in k. For 261.63 Hz: one doubling
  // gives 523.25 and k = -1, the ratio is 3 semitones, C, which raises k to 0, so "C4".
  while (hz < 440.0f) {
    hz = hz * 2.0f;
    --k;
  }
  while (hz >= 880.0f) {
    hz = hz / 2.0f;
    ++k;
  }
  const float ratio = hz / 440.0f;
  // Just under 880 Hz this rounds to 12, which is why the note table ends with a second A.
  const double s = std::nearbyint(12.0 * std::log2(static_cast<double>(ratio)));
  if (!(s >= 0.0 && s <= 12.0)) return "?";
  const int semis = static_cast<int>(s);
  if (semis >= 3) ++k;  // the octave number changes at C
  return std::string(kNoteNames[semis]) + std::to_string(k + 4);
}

std::string RoundedText(float v) {
  // The limit also keeps the cast to long in range.
  if (!std::isfinite(v) || std::fabs(v) >= 1e7f) return "  Huge! ";
  return std::to_string(static_cast<long>(std::nearbyint(static_cast<double>(v))));
}

std::string PitchText(float hz) { return HzToNoteName(hz) + " (" + RoundedText(hz) + ")"; }

}  // namespace quellar
