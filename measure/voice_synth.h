// The demo's synthetic singer: a mono voice that sings Melody().
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace demo {

// Harmonics of a glided, vibrato-modulated pitch, weighted by a 1/k source slope and
// the formants of the sung vowel (which move smoothly from note to note), plus
// aspiration noise while singing and short hiss bursts before consonant-marked notes.
// Deterministic for a given seed. Level: about 1 RMS while a note is held.
std::vector<float> SynthesiseVoice(int sampleRate, size_t frames, uint64_t seed);

}  // namespace demo
