// Scores of a centre separation against known stems: the scale-invariant
// signal-to-distortion ratio of an output against its target, and the ceiling an
// oracle reaches (an ideal ratio mask built from the stems).
//
// SI-SDR (both channels as one signal): the target t scaled by a = <y, t> / <t, t>
// to fit the output y best; 10 log10(|a t|^2 / |a t - y|^2) in dB, within -100 .. +100:
// a silent target or output scores -100 dB, an exact match +100 dB.
#pragma once

#include "measure/stereo.h"

namespace demo {

double SiSdrDb(const tStereo& target, const tStereo& output);

// The voice as an ideal ratio mask recovers it from voice + music, per channel, in
// frames of `frameLength` (hop a quarter of it, square-root Hann windows): each bin
// of the mix scaled by |V|^2 / (|V|^2 + |M|^2). The music estimate is the mix minus it.
tStereo OracleVoice(const tStereo& voice, const tStereo& music, int frameLength);

// The ceiling of estimates that keep the centre equal in both channels: the same mask
// built from the mid parts, (V_L + V_R) / 2 against (M_L + M_R) / 2, applied to the
// mix's mid and written to both channels.
tStereo OracleMidVoice(const tStereo& voice, const tStereo& music, int frameLength);

}  // namespace demo
