// The demo song: a tempo, a four-chord loop and a sung melody, shared by the voice
// and the instruments so that they play together.
#pragma once

#include <cmath>
#include <vector>

namespace demo {

constexpr double kBeatSeconds = 0.6;  // 100 beats per minute
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 8;

// Chord of a bar: root (MIDI) and the three chord tones above it.
struct tChord {
  int root;
  int tones[3];
};
const tChord& ChordOfBar(int bar);

// A sung note: start and length in beats from the song's start, pitch, and vowel
// (index into the vowel table of the voice); `consonant` puts a noise burst before it.
struct tSungNote {
  double startBeat;
  double beats;
  int midi;
  int vowel;
  bool consonant;
};
const std::vector<tSungNote>& Melody();

inline double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

}  // namespace demo
