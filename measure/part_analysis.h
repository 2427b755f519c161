// How much of each known part of a mix survives in a processed version of the mix.
//
// Method. The plug-in decides a gain per time-frequency bin from the mix itself, so it
// is nonlinear and the level of its output alone cannot say what went. Instead, the voice
// V, the accompaniment A and the output Y (already aligned with the input) are taken to
// the short-time frequency domain: Hann window of 2048 samples, hop 512, each channel.
// For every cell (frame, bin) the output is modelled as Y = alpha*V + beta*A + residual,
// with complex gains alpha and beta local to the cell, fitted by least squares with both
// regressors together over the cell's 3 x 3 neighbourhood in both channels (18 equations).
// A small ridge term (1e-6 of the regressors' energy) keeps a part that is absent from
// the neighbourhood from getting an arbitrary gain. In the cell, the voice keeps
// |alpha|^2 (|V_left|^2 + |V_right|^2) of its energy, the accompaniment likewise with
// beta; summed over all cells and divided by the part's own energy this gives each part's
// change in dB. Whatever the fit cannot explain (artefacts, leakage between the parts'
// cells) is the residual, given relative to the mix's energy. The plain output level
// change is the output's energy over the mix's.
#pragma once

#include "measure/stereo.h"

namespace demo {

struct tPartChange {
  double voiceDb = 0;          // surviving voice energy over the voice's energy
  double accompanimentDb = 0;  // likewise for the accompaniment
  double outputDb = 0;         // output energy over mix energy
  double residualDb = 0;       // unexplained output energy over mix energy
};

// The three signals must have the same length; the mix is voice + accompaniment.
tPartChange MeasurePartChange(const tStereo& voice, const tStereo& accompaniment, const tStereo& output);

}  // namespace demo
