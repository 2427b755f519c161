// The demo's accompaniment, each part placed off the centre of the stereo image.
#pragma once

#include <cstdint>

#include "measure/stereo.h"

namespace demo {

// Bass: chord roots in eighth-note patterns, panned slightly left.
void AddBass(tStereo& mix, int sampleRate);
// Plucked string (Karplus-Strong) arpeggios, hard left.
void AddPluck(tStereo& mix, int sampleRate, uint64_t seed);
// Piano-like chords (decaying, slightly inharmonic partials), right, with a short
// delayed copy on the left for width.
void AddKeys(tStereo& mix, int sampleRate);
// Kick, snare and hi-hat; the noise of snare and hats is drawn independently for each
// channel, so they are spread and decorrelated.
void AddDrums(tStereo& mix, int sampleRate, uint64_t seed);

}  // namespace demo
