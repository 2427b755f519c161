// The parameters in physical units: every conversion from the host's normalised
// values happens here, once per snapshot, on whichever thread takes it. Each is
// evaluated as noted and rounded once to a 32-bit float.
#pragma once

#include "engine/frame_settings.h"
#include "shell/parameter_table.h"

namespace quellar {

// Output gain factor: -20 dB at 0, 1 at 0.5, +20 dB at 1 (single precision).
float OutputGain(float gain);
// Band edges in Hz (extended precision): 50 * 2^(4v) and 2000 * 2^(4v).
float BassHz(float bassCutoff);
float TrebHz(float trebCutoff);
// The centre width shown to the user, 0 ... 50 %.
float CentreWidthPercent(float centreWidth);
// The phase window in radians: pi / 2^((1 - v) * 8).
float PhaseWindowRadians(float phaseWindow);
// A node's weight: 20x dB above unity in Isolate mode, 1 - 2x in Remove mode
// (the factor at the node's peak is 1 + weight).
float NodeWeight(float x, bool isolate);

// One consistent snapshot of everything the engine needs.
tFrameSettings FrameSettingsOf(const tParameterValues& values, float sampleRate);

}  // namespace quellar
