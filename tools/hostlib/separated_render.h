// Rendering through the offline centre separator (engine/centre_separator.h) rather
// than the plug-in: quellar-render --quality high.
//
// Contract:
// - The source (1 or 2 channels) is streamed: read in blocks, separated, and written
//   as soon as the separator's look-ahead allows (about 17 hops, 0.4 s). One
//   separator runs per distinct band (bass and treble cut-offs) among the outputs,
//   all fed from the one read; a mono source is all centre. Every output is stereo,
//   as long as the source and aligned with it sample for sample (no latency to drop).
// - Memory: a few MB per distinct band (the separator's rings, twice that above
//   50 kHz), whatever the source's length.
// - Range: any finite source gives finite output; a sample beyond the float range
//   after Gain saturates at the largest float.
// - Of the plug-in's parameters, Mode (Remove writes the source minus the centre,
//   Isolate the centre), Gain, and the bass and treble cut-offs (the band in which
//   bins can be centre) keep their meaning; the others shape the real-time judgement
//   the separator replaces and are ignored. Settings are checked against the
//   parameter table: an unknown name fails with a one-line reason.
// - Progress: the frames written so far against `progressTotal` (the source's
//   estimated length, 0 when unknown) or the frames read, if more; at the end, the
//   source's length as both done and total.
#pragma once

#include <string>
#include <vector>

#include "engine/frame_settings.h"
#include "tools/hostlib/frame_stream.h"
#include "tools/hostlib/parameter_settings.h"
#include "tools/hostlib/render_loop.h"

namespace qhost {

struct tSeparatedOutput {
  tFrameSink* sink;                         // takes 2 channels
  std::vector<tParameterSetting> settings;  // the run's, then this output's own
};

// Fails on a source of more than 2 channels, an unknown setting or a failed write.
bool RenderSeparated(tFrameSource& source, int sampleRate, const std::vector<tSeparatedOutput>& outputs,
                     int64_t progressTotal, const tProgressFn& progress, std::string* error);

// An output's settings in physical units (Mode, Gain, the band, ...): false with a
// one-line reason for an unknown setting.
bool FrameSettingsFor(const std::vector<tParameterSetting>& settings, int sampleRate, quellar::tFrameSettings* frame,
                      std::string* error);

// The check alone, before any file is made: a source of 1 or 2 channels.
bool CheckSeparatedChannels(int sourceChannels, std::string* error);

}  // namespace qhost
