// The parameters in physical units: every conversion from the host's normalised
// values happens here, once per snapshot, on whichever thread takes it. Each is
// evaluated as noted and rounded once to a 32-bit float.
#pragma once

#include "engine/frame_settings.h"
#include "core/parameter_table.h"

namespace quellar {

// Output gain in dB, (v - 0.5) * 40, and as a factor: -20 dB at 0, 1 at 0.5,
// +20 dB at 1 (single precision).
float GainDb(float gain);
float OutputGain(float gain);
// Band edges in Hz (extended precision): 50 * 2^(4v) and 2000 * 2^(4v).
float BassHz(float bassCutoff);
float TrebHz(float trebCutoff);
// The centre width shown to the user, 0 ... 50 %.
float CentreWidthPercent(float centreWidth);
// The tracked range as an interval, 3v + 1 octaves: the highest tracked pitch is
// that far above the lowest (TrackRangeToHz in pitch.h).
float TrackRangeOctaves(float trackRange);
// The phase window as a multiple of pi, 2^((v - 1) * 8): 1/256 at 0, 1 at 1.
float PhaseWindowPi(float phaseWindow);

// The inverses, from what the user reads back to the stored value. The table's
// defaults come back exactly (0 dB is 0.5, 100 Hz is 0.25, 32000 Hz is 1, 10 %
// is 0.2, 1.75 octaves is 0.25); elsewhere a round trip may differ in the last bit.
// They take doubles so that a value typed with more digits than a float holds (as
// quellar-render's --set takes it) keeps them; a float argument gives the same as ever.
float GainOfDb(double dB);
float BassCutoffOfHz(double hz);
float TrebCutoffOfHz(double hz);
float CentreWidthOfPercent(double percent);
float TrackLowOfHz(double hz);  // of TrackLowToHz (pitch.h)
float TrackRangeOfOctaves(double octaves);
float PhaseWindowOfPi(double multiple);

// A parameter's stored value in its user unit (tUserUnit in the table), and back.
// Switches stay as they are (0 or 1; the instance decides at 0.5), fractions too.
float UserValueOf(int index, float value);
float ValueOfUser(int index, double user);
// The phase window in radians: pi / 2^((1 - v) * 8).
float PhaseWindowRadians(float phaseWindow);
// A node's weight: 20x dB above unity in Isolate mode, 1 - 2x in Remove mode
// (the factor at the node's peak is 1 + weight).
float NodeWeight(float x, bool isolate);

// One consistent snapshot of everything the engine needs.
tFrameSettings FrameSettingsOf(const tParameterValues& values, float sampleRate);

}  // namespace quellar
