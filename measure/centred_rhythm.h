// A rhythm section mixed in the centre, as produced songs have it: kick, snare and
// bass, the same in both channels. What a centre cue alone would take for the voice,
// and what the instrumental must keep (scripts/hq-mixes.sh measures it).
#pragma once

#include <cstddef>
#include <vector>

namespace demo {

// `frames` samples at `sampleRate`: kick on the beats, snare on the back beats, a bass
// line in eighths, at 104 beats a minute; peak about 1. Deterministic.
std::vector<float> CentredRhythm(size_t frames, int sampleRate);

}  // namespace demo
