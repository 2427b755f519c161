/*
 * Splits a stream into its centre and the rest with an offline separator, and writes each output's
 * choice of the two. RenderSeparated turns settings into physical units, groups outputs with equal
 * cut-offs into one tBandLane, and pushes planar blocks to every lane. Each lane owns a separator
 * and is also the sink it reports to: results come back through Take, which mixes and writes for
 * each output in the lane. Outputs are added before Start; Push follows for each block, and Finish
 * ends the stream. A sink's error is kept in the lane until RenderSeparated collects it.
 */
#include "renderer/lib/separated_render.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "core/parameter_table.h"
#include "core/parameter_units.h"
#include "engine/centre_separator.h"
#include "engine/voice_separator.h"
#include "renderer/lib/user_values.h"
#include "renderer/lib/voice_model.h"

namespace qhost {

namespace {

constexpr int64_t kReadBlock = 4096;
// 64 blocks of 4096 make 262144 frames between progress reports.
constexpr int64_t kProgressEvery = 64 * kReadBlock;

// One separator and the outputs that share its band: takes its centre, with the
// input it answers, and writes each output's mix of the two.
class tBandLane final : public quellar::IOfflineSink {
 public:
  // With a voice model, the voice separator over every bin; without, the centre
  // separator within the band.
  tBandLane(float sampleRate, float lowHz, float highHz, const quellar::tVoiceNet* model) : low_(lowHz), high_(highHz) {
    // Exactly one of voice_ and centre_ is set here, and the methods below choose between them by
    // testing voice_.
    if (model) {
      voice_ = std::make_unique<quellar::tVoiceSeparator>(sampleRate, *model);
    } else {
      centre_ = std::make_unique<quellar::tCentreSeparator>(sampleRate);
      centre_->SetBand(lowHz, highHz);
    }
    interleaved_.resize(static_cast<size_t>(2 * (voice_ ? voice_->FrameLength() : centre_->FrameLength())));
  }

  // Exact comparison is enough: equal settings convert to equal values, and the infinite treble
  // limit used with a model equals itself.
  bool Matches(const quellar::tFrameSettings& s) const { return s.bassHz == low_ && s.trebHz == high_; }
  void Add(tFrameSink* sink, const quellar::tFrameSettings& settings) { outputs_.push_back({sink, settings}); }
  void Start() { voice_ ? voice_->Start(*this) : centre_->Start(*this); }
  bool Push(const float* const* in, int64_t samples) {
    return voice_ ? voice_->Push(in, samples) : centre_->Push(in, samples);
  }
  bool Finish() { return voice_ ? voice_->Finish() : centre_->Finish(); }
  // Both are kept as pointers, so they must outlive the rendering; the total is read afresh at
  // each report because the read loop may raise it.
  void SetProgress(const tProgressFn* progress, const int64_t* total) {
    progress_ = progress;
    total_ = total;
  }
  int64_t Written() const { return written_; }
  const std::string& Error() const { return error_; }

  bool Take(int64_t, const float* const* in, const float* const* centre, int64_t count) override {
    // A delivery larger than the buffer is written in pieces. Each piece goes to every output
    // before the next, so the outputs advance together.
    for (int64_t at = 0; at < count;) {
      const int64_t n = std::min<int64_t>(count - at, static_cast<int64_t>(interleaved_.size() / 2));
      for (const tOutput& o : outputs_) {
        for (int64_t i = 0; i < n; ++i)
          for (size_t ch = 0; ch < 2; ++ch) {
            const float c = centre[ch][at + i];
            // Saturated rather than infinite where huge input meets its centre or the gain.
            const float y = o.settings.isolate ? c : std::clamp(in[ch][at + i] - c, -FLT_MAX, FLT_MAX);
            // The difference is bounded before the gain as well as after it: an infinite
            // difference times a gain of 0 would be NaN, which clamp lets through.
            interleaved_[size_t(2 * i) + ch] = std::clamp(o.settings.outputGain * y, -FLT_MAX, FLT_MAX);
          }
        if (!o.sink->Write(interleaved_.data(), n, &error_)) return false;
      }
      at += n;
    }
    const int64_t before = written_;
    written_ += count;
    // Reports when the count crosses a multiple of kProgressEvery: going from 262000 to 263000
    // changes the quotient from 0 to 1. A delivery that crosses several multiples reports once.
    if (progress_ && *progress_ && written_ / kProgressEvery != before / kProgressEvery)
      (*progress_)(written_, std::max(*total_, written_));
    return true;
  }

 private:
  struct tOutput {
    tFrameSink* sink;
    quellar::tFrameSettings settings;
  };
  std::unique_ptr<quellar::tCentreSeparator> centre_;
  std::unique_ptr<quellar::tVoiceSeparator> voice_;
  float low_, high_;
  std::vector<tOutput> outputs_;
  std::vector<float> interleaved_;
  const tProgressFn* progress_ = nullptr;
  const int64_t* total_ = nullptr;
  int64_t written_ = 0;
  std::string error_;
};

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
    // A later setting for the same parameter overwrites an earlier one, so an output's own
    // settings win over the common ones placed before them. Values outside 0 to 1 are pulled to
    // the nearest end.
    values[index] = std::clamp(s.value, 0.0f, 1.0f);
  }
  *frame = quellar::FrameSettingsOf(values, static_cast<float>(sampleRate));
  return true;
}

bool CheckSeparated(int sourceChannels, tQuality quality, std::string* error) {
  if (sourceChannels != 1 && sourceChannels != 2) {
    *error = "the input has " + std::to_string(sourceChannels) + " channels; --quality " +
             (quality == tQuality::Best ? "best" : "high") + " takes mono or stereo";
    return false;
  }
  // The model is asked for only with Best; High passes on the channel count alone.
  return quality != tQuality::Best || BuiltInVoiceModel(error);
}

bool RenderSeparated(tFrameSource& source, int sampleRate, tQuality quality,
                     const std::vector<tSeparatedOutput>& outputs, int64_t progressTotal, const tProgressFn& progress,
                     std::string* error) {
  const int channels = source.Channels();
  if (!CheckSeparated(channels, quality, error)) return false;
  const quellar::tVoiceNet* model = quality == tQuality::Best ? BuiltInVoiceModel(error) : nullptr;
  // Each output's settings in physical units, and a separator per distinct band.
  std::vector<std::unique_ptr<tBandLane>> lanes;
  for (const tSeparatedOutput& out : outputs) {
    quellar::tFrameSettings settings;
    if (!FrameSettingsFor(out.settings, sampleRate, &settings, error)) return false;
    if (model) {  // the network judges every bin: one lane for every output
      settings.bassHz = 0.0f;
      settings.trebHz = INFINITY;
    }
    if (out.sink->Channels() != 2) {
      *error = "the output needs 2 channels";
      return false;
    }
    // A Remove and an Isolate output with the same cut-offs share one separator, and a third with
    // another treble cut-off gets its own.
    auto lane = std::find_if(lanes.begin(), lanes.end(), [&](const auto& l) { return l->Matches(settings); });
    if (lane == lanes.end())
      lane = lanes.insert(
          lanes.end(),
          std::make_unique<tBandLane>(static_cast<float>(sampleRate), settings.bassHz, settings.trebHz, model));
    (*lane)->Add(out.sink, settings);
  }

  // The first band's writes report the progress: every band writes at the same pace.
  int64_t total = progressTotal;
  if (!lanes.empty()) lanes[0]->SetProgress(&progress, &total);
  // Started only after every output has been added to its lane.
  for (auto& lane : lanes) lane->Start();
  auto failed = [&] {
    for (auto& lane : lanes)
      if (!lane->Error().empty()) *error = lane->Error();
    return false;
  };
  // Read in blocks, planar (a mono source in both channels), and pushed to every band.
  std::vector<float> block(static_cast<size_t>(kReadBlock * channels));
  std::vector<std::vector<float>> planar(2, std::vector<float>(static_cast<size_t>(kReadBlock)));
  const float* planarPtrs[] = {planar[0].data(), planar[1].data()};
  int64_t read = 0;
  for (int64_t got; (got = source.Read(block.data(), kReadBlock)) > 0;) {
    // For frame 5 of a stereo source the right sample is at 5 * 2 + 1 = 11; for mono the channel
    // is held at 0, so both sides take sample 5.
    for (int ch = 0; ch < 2; ++ch)
      for (int64_t i = 0; i < got; ++i)
        planar[size_t(ch)][size_t(i)] = block[size_t(i * channels + std::min(ch, channels - 1))];
    read += got;
    // Raised before the push, so that progress reported from within it never shows more frames
    // done than the total.
    total = std::max(progressTotal, read);
    for (auto& lane : lanes)
      if (!lane->Push(planarPtrs, got)) return failed();
    // A short block is taken as the end, without another read.
    if (got < kReadBlock) break;
  }
  // The separators hold back frames for their look-ahead; finishing delivers these through Take,
  // so a write can still fail here.
  for (auto& lane : lanes)
    if (!lane->Finish()) return failed();
  if (progress) progress(read, read);
  return true;
}

}  // namespace qhost
