// Rendering offline rather than through the plug-in: quellar-render --quality high
// (the centre separator, engine/centre_separator.h) and --quality best (the voice
// network on top of it, engine/voice_separator.h).
//
// Contract:
// - The source (1 or 2 channels) is streamed: read in blocks, separated, and written
//   as soon as the separator's look-ahead allows (about 17 hops, 0.4 s; best: 53
//   hops, 1.2 s). One
//   separator runs per distinct band (bass and treble cut-offs) among the outputs,
//   all fed from the one read; a mono source is all centre. Every output is stereo,
//   as long as the source and aligned with it sample for sample (no latency to drop).
// - Memory: a few MB per distinct band (the separator's rings, twice that above
//   50 kHz; best: the network's weights, about 4 MB, once per band), whatever the
//   source's length.
// - Range: any finite source gives finite output; a sample beyond the float range
//   after Gain saturates at the largest float.
// - Of the plug-in's parameters, Mode (Remove writes the source minus the centre,
//   Isolate the centre), Gain, and for High the bass and treble cut-offs (the band in
//   which bins can be centre) keep their meaning; the others shape the real-time
//   judgement the separator replaces and are ignored. Best judges every bin, the
//   cut-offs too: keeping the bass and the cymbals out of the centre is what the
//   band does for the plug-in's level test, and what the voice model does itself. Settings are checked against the
//   parameter table: an unknown name fails with a one-line reason.
// - Progress: the frames written so far against `progressTotal` (the source's
//   estimated length, 0 when unknown) or the frames read, if more; at the end, the
//   source's length as both done and total.
#pragma once

#include <string>
#include <vector>

#include "engine/frame_settings.h"
#include "renderer/lib/frame_stream.h"
#include "renderer/lib/parameter_settings.h"
#include "renderer/lib/render_loop.h"

namespace qhost {

// How quellar-render renders: through the plug-in, or offline.
enum class tQuality { Default, High, Best };

struct tSeparatedOutput {
  tFrameSink* sink;                         // takes 2 channels
  std::vector<tParameterSetting> settings;  // the run's, then this output's own
};

// Fails on a source of more than 2 channels, an unknown setting or a failed write.
// quality: High or Best.
bool RenderSeparated(tFrameSource& source, int sampleRate, tQuality quality,
                     const std::vector<tSeparatedOutput>& outputs, int64_t progressTotal, const tProgressFn& progress,
                     std::string* error);

// An output's settings in physical units (Mode, Gain, the band, ...): false with a
// one-line reason for an unknown setting.
bool FrameSettingsFor(const std::vector<tParameterSetting>& settings, int sampleRate, quellar::tFrameSettings* frame,
                      std::string* error);

// The checks alone, before any file is made: a source of 1 or 2 channels, and for
// Best a voice model that loads.
bool CheckSeparated(int sourceChannels, tQuality quality, std::string* error);

}  // namespace qhost
