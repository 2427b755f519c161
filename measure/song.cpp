#include "measure/song.h"

namespace demo {

namespace {

// Am, F, C, G.
const tChord kChords[4] = {{45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}}};

// Vowels: 0 a, 1 e, 2 i, 3 o, 4 u. Rests fall at the end of every second bar.
// {start beat within the bar, beats, MIDI note, vowel, consonant}
struct tBarNote {
  double at, beats;
  int midi, vowel;
  bool consonant;
};
// clang-format off
const std::vector<tBarNote> kBarNotes[kBars] = {
    {{0.0, 1.0, 64, 0, true}, {1.0, 1.0, 69, 1, false}, {2.0, 1.5, 72, 0, true}, {3.5, 0.5, 71, 3, false}},
    {{0.0, 2.0, 69, 3, false}, {2.0, 1.0, 65, 1, true}},
    {{0.0, 1.0, 67, 2, true}, {1.0, 1.0, 64, 0, false}, {2.0, 1.0, 67, 1, true}, {3.0, 1.0, 72, 0, false}},
    {{0.0, 2.0, 71, 3, true}, {2.0, 1.0, 74, 0, false}},
    {{0.0, 1.5, 76, 0, true}, {1.5, 0.5, 74, 1, false}, {2.0, 1.0, 72, 4, true}, {3.0, 1.0, 69, 0, false}},
    {{0.0, 1.0, 72, 3, true}, {1.0, 1.0, 69, 1, false}, {2.0, 1.0, 65, 0, true}},
    {{0.0, 1.0, 64, 2, true}, {1.0, 1.0, 67, 0, false}, {2.0, 1.0, 72, 1, true}, {3.0, 1.0, 76, 0, false}},
    {{0.0, 1.5, 74, 3, true}, {1.5, 0.5, 71, 1, false}, {2.0, 2.0, 69, 0, true}},
};
// clang-format on

std::vector<tSungNote> BuildMelody() {
  std::vector<tSungNote> notes;
  for (int bar = 0; bar < kBars; ++bar)
    for (const auto& n : kBarNotes[bar])
      notes.push_back({bar * kBeatsPerBar + n.at, n.beats, n.midi, n.vowel, n.consonant});
  return notes;
}

}  // namespace

const tChord& ChordOfBar(int bar) { return kChords[((bar % 4) + 4) % 4]; }

const std::vector<tSungNote>& Melody() {
  static const std::vector<tSungNote> melody = BuildMelody();
  return melody;
}

}  // namespace demo
