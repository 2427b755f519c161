/*
 * Reads a whole mono or stereo source into memory, extracts its centre and writes one stereo file
 * per output. Settings and sink channels are checked before the first read, so a bad setting costs
 * no work. Outputs are then rendered one after another from the same source buffers, each taking
 * either the centre or the source minus the centre. Memory therefore grows with the source's
 * length: four float buffers of that length, besides the separator's own.
 */
#include "tools/hostlib/separated_render.h"

#include <algorithm>

#include "core/parameter_table.h"
#include "core/parameter_units.h"
#include "engine/centre_separator.h"
#include "tools/hostlib/user_values.h"

namespace qhost {

namespace {

constexpr int64_t kWriteBlock = 4096;

// Carries the callback through the separator's void pointer. It points to the caller's function
// object and lives on the stack, so it must not be used after Separate returns.
struct tProgressContext {
  const tProgressFn* progress;
  int64_t total;
};

// The separation's share: the second half.
void ReportProgress(void* context, int64_t done) {
  // With a total of 1000, 400 samples done are reported as 500 + 200 = 700.
  const auto* c = static_cast<tProgressContext*>(context);
  if (*c->progress) (*c->progress)(c->total / 2 + done / 2, c->total);
}

}  // namespace

bool FrameSettingsFor(const std::vector<tParameterSetting>& settings, int sampleRate, quellar::tFrameSettings* frame,
                      std::string* error) {
  quellar::tParameterValues values;
  for (const tParameterSetting& s : settings) {
    const int index = TableParameterOf(s.key);
    if (index < 0) {
      *error = "unknown parameter '" + s.key + "'";
      return false;
    }
    // Settings are applied in order, so a later one for the same parameter replaces an earlier
    // one; a value of 1.5 becomes 1.
    values[index] = std::clamp(s.value, 0.0f, 1.0f);
  }
  *frame = quellar::FrameSettingsOf(values, static_cast<float>(sampleRate));
  return true;
}

bool CheckSeparatedChannels(int sourceChannels, std::string* error) {
  if (sourceChannels == 1 || sourceChannels == 2) return true;
  *error = "the input has " + std::to_string(sourceChannels) + " channels; --quality high takes mono or stereo";
  return false;
}

bool RenderSeparated(tFrameSource& source, int sampleRate, const std::vector<tSeparatedOutput>& outputs,
                     int64_t progressTotal, const tProgressFn& progress, std::string* error) {
  const int channels = source.Channels();
  if (!CheckSeparatedChannels(channels, error)) return false;
  // Each output's settings in physical units.
  std::vector<quellar::tFrameSettings> settings;
  for (const tSeparatedOutput& out : outputs) {
    settings.emplace_back();
    if (!FrameSettingsFor(out.settings, sampleRate, &settings.back(), error)) return false;
    if (out.sink->Channels() != 2) {
      *error = "the output needs 2 channels";
      return false;
    }
  }

  // The whole source, planar (a mono one in both channels).
  std::vector<std::vector<float>> in(2);
  std::vector<float> block(static_cast<size_t>(kWriteBlock * channels));
  for (int64_t got; (got = source.Read(block.data(), kWriteBlock)) > 0;) {
    // The channel index is capped at the source's last, so a mono source is copied to both sides
    // while stereo keeps left and right.
    for (int ch = 0; ch < 2; ++ch)
      for (int64_t i = 0; i < got; ++i) in[size_t(ch)].push_back(block[size_t(i * channels + std::min(ch, channels - 1))]);
    const auto read = static_cast<int64_t>(in[0].size());
    // Full blocks report once per 64, at 262144 frames and its multiples. Reading counts as the
    // first half, hence read / 2; the total is raised to the frames read when the estimate is 0 or
    // too small.
    if (progress && read % (64 * kWriteBlock) < kWriteBlock) progress(read / 2, std::max(progressTotal, read));
    if (got < kWriteBlock) break;
  }
  const auto samples = static_cast<int64_t>(in[0].size());
  std::vector<std::vector<float>> centre(2, std::vector<float>(in[0].size()));
  const float* inPtrs[] = {in[0].data(), in[1].data()};
  float* centrePtrs[] = {centre[0].data(), centre[1].data()};

  quellar::tCentreSeparator separator(static_cast<float>(sampleRate));
  // No cut-off in hertz is negative, so the first output runs the separator.
  float bandLow = -1, bandHigh = -1;
  std::vector<float> interleaved(static_cast<size_t>(2 * kWriteBlock));
  for (size_t o = 0; o < outputs.size(); ++o) {
    const quellar::tFrameSettings& s = settings[o];
    // The centre depends on the band and not on mode or gain, so an output with the same cut-offs
    // as the one before reuses it.
    if (s.bassHz != bandLow || s.trebHz != bandHigh) {
      bandLow = s.bassHz;
      bandHigh = s.trebHz;
      separator.SetBand(bandLow, bandHigh);
      tProgressContext context{&progress, samples};
      separator.Separate(inPtrs, samples, centrePtrs, progress ? ReportProgress : nullptr, &context);
    }
    for (int64_t at = 0; at < samples; at += kWriteBlock) {
      const int64_t n = std::min(kWriteBlock, samples - at);
      for (int64_t i = 0; i < n; ++i)
        for (size_t ch = 0; ch < 2; ++ch) {
          const float c = centre[ch][size_t(at + i)];
          // For a source sample of 0.8 with a centre of 0.5, Isolate gives 0.5 and Remove 0.3,
          // before gain; at equal gain the two add up to the source.
          const float y = s.isolate ? c : in[ch][size_t(at + i)] - c;
          interleaved[size_t(2 * i) + ch] = s.outputGain * y;
        }
      // A failed write ends the whole run; the outputs before this one have been written in full
      // by then.
      if (!outputs[o].sink->Write(interleaved.data(), n, error)) return false;
    }
  }
  if (progress) progress(samples, samples);
  return true;
}

}  // namespace qhost
