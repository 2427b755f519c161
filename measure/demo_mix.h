// The demo mix and its known parts.
#pragma once

#include <cstddef>

#include "measure/stereo.h"

namespace demo {

struct tDemoParts {
  tStereo voice;          // identical in both channels: the centre
  tStereo accompaniment;  // everything else, off the centre
  tStereo mix;            // voice + accompaniment, sample by sample
};

// `frames` frames at `sampleRate`, the same every time. The voice is set as loud (RMS)
// as the accompaniment, and all three are scaled together so the mix peaks at -1 dBFS.
tDemoParts MakeDemoParts(int sampleRate, size_t frames);

}  // namespace demo
