#include "renderer/lib/render_job.h"

#include <sys/stat.h>

#include <exception>
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "renderer/lib/atomic_output_file.h"
#include "renderer/lib/float_spool.h"
#include "renderer/lib/channel_plan.h"
#include "renderer/lib/hosted_effect.h"
#include "renderer/lib/media_file.h"
#include "renderer/lib/output_format.h"
#include "renderer/lib/output_stage.h"
#include "renderer/lib/output_tags.h"
#include "renderer/lib/separated_render.h"
#include "renderer/lib/sound_file.h"
#include "renderer/lib/user_values.h"

namespace qhost {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One output on its way: the instance (none offline), the temporary file, its writer and the output
// stage in front of it; with normalisation a spool in front of that, and where the encoder needs another
// rate, the converter in front of all (so that the spool measures the peak the encoder is given).
struct tLane {
  std::unique_ptr<tHostedEffect> effect;
  tAtomicOutputFile file;
  tSoundFileWriter writer;
  std::unique_ptr<tOutputStage> stage;
  std::unique_ptr<tRateConverter> converter;
  tFloatSpool spool;
  tFrameSink* sink = nullptr;  // what the render writes into: the converter, the spool or the stage
  tOutputTags tags;            // written into the file once the audio is
  int format = 0;
};

std::vector<tParameterSetting> Joined(std::vector<tParameterSetting> a, const std::vector<tParameterSetting>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The gain that brings the loudest of the lanes' spooled peaks to `levelDb` (or to the
// most an encoding holds, if that is lower); 1 when they are below it already.
float NormalizingGain(const std::vector<std::unique_ptr<tLane>>& lanes, double levelDb) {
  double target = std::pow(10.0, levelDb / 20), peak = 0;
  for (const auto& lane : lanes) {
    target = std::min(target, lane->stage->Ceiling());
    peak = std::max(peak, double(lane->spool.Peak()));
  }
  target *= 1 - 1e-6;  // the product in float may round up by a step
  return peak > target ? static_cast<float>(target / peak) : 1.0f;
}

// A write error in words a user acts on: a full disk says so.
std::string WriteFailure(const std::string& path, const std::string& error) {
  if (error.find("No space left") != std::string::npos) return "disk full: cannot write " + path;
  if (error.find("File too large") != std::string::npos) return "cannot write " + path + ": file too large";
  return error.rfind("cannot write output", 0) == 0 ? "cannot write " + path + error.substr(19) : error;
}

bool Render(const tPluginLibrary& library, const tJob& job, const tJobOptions& options, tJobReport* report,
            std::string* error, const tJobStartFn& started) {
  tMediaReader reader;
  if (!reader.Open(job.input, error)) return false;
  const tMediaInfo& input = reader.Info();
  // Surround files: downmixed, or their centre channel taken as it is (no plug-in then).
  const tChannelPlan plan = PlanChannels(input.channelNames);
  tDownmixSource downmix(reader, plan);
  tFrameSource& source = plan.route == tChannelRoute::Downmix ? static_cast<tFrameSource&>(downmix) : reader;
  const bool direct = plan.route == tChannelRoute::CentreChannel;
  const bool noPlugin = options.quality != tQuality::Default || direct;

  for (const tJobOutput& out : job.outputs) {
    if (SameFile(job.input, out.path)) {
      *error = "refusing to overwrite the input " + job.input + " (" + out.path + " is the same file)";
      return false;
    }
    for (const std::string& p : options.protectedPaths)
      if (SameFile(p, out.path)) {
        *error = "refusing to overwrite the input " + p + " (" + out.path + " is the same file)";
        return false;
      }
    if (IsFolder(out.path)) {
      *error = "output is a folder: " + out.path;
      return false;
    }
    if (!options.replace && PathExists(out.path)) {
      *error = "output exists: " + out.path + " (--force replaces it)";
      return false;
    }
    tOutputFormat format;  // the extension, before the plug-in runs
    if (!ChooseOutputFormat(out.path, input.encoding, options.floatSamples, 2, input.sampleRate, &format, error))
      return false;
  }

  if (options.quality != tQuality::Default && !direct && !CheckSeparated(source.Channels(), options.quality, error))
    return false;
  std::vector<std::unique_ptr<tLane>> lanes;
  std::vector<tRenderTarget> targets;
  std::vector<tSeparatedOutput> separated;
  for (const tJobOutput& out : job.outputs) {
    auto lane = std::make_unique<tLane>();
    int channels = 2;
    if (!noPlugin) {
      lane->effect = tHostedEffect::Create(library, error);
      if (!lane->effect) return false;
      tHostedEffect& fx = *lane->effect;
      if (!CheckChannels(fx, source.Channels(), error)) return false;
      fx.Start(static_cast<float>(input.sampleRate), options.blockSize);
      if (!ApplySettings(fx, options.settings, error) || !ApplySettings(fx, out.settings, error)) return false;
      channels = fx.NumOutputs();
    }
    tOutputFormat format;
    if (!ChooseOutputFormat(out.path, input.encoding, options.floatSamples, channels, input.sampleRate, &format, error))
      return false;
    if (!lane->file.Create(out.path, error)) return false;
    if (!lane->writer.OpenFd(lane->file.Fd(), {format.format, channels, format.sampleRate}, error)) {
      *error = WriteFailure(out.path, *error);
      return false;
    }
    if (options.tags) {
      lane->tags = StemTags(input, job.input, IsolateSet(Joined(options.settings, out.settings)));
      lane->writer.SetTags(lane->tags.tags);
    }
    lane->format = format.format;
    if (format.compression >= 0) lane->writer.SetCompression(format.compression);
    lane->stage = std::make_unique<tOutputStage>(lane->writer, format.format, static_cast<uint32_t>(lanes.size()));
    lane->sink = lane->stage.get();
    if (options.normalize) {
      if (!lane->spool.Create(out.path, channels, error)) return false;
      lane->sink = &lane->spool;
    }
    if (format.sampleRate != input.sampleRate) {
      lane->converter = std::make_unique<tRateConverter>(*lane->sink, input.sampleRate, format.sampleRate);
      lane->sink = lane->converter.get();
    }
    if (noPlugin) {
      separated.push_back({lane->sink, Joined(options.settings, out.settings)});
    } else {
      targets.push_back({lane->effect.get(), lane->sink});
    }
    lanes.push_back(std::move(lane));
  }

  if (report) {
    *report = tJobReport();
    report->sampleRate = input.sampleRate;
    report->latency = lanes.empty() || !lanes[0]->effect ? 0 : lanes[0]->effect->InitialDelay();
  }
  if (started) started(input.estimatedFrames);
  int64_t frames = 0;
  const tProgressFn counting = [&](int64_t done, int64_t total) {
    frames = done;
    if (options.progress) options.progress(done, total);
  };
  const bool rendered =
      direct ? RenderCentreChannel(reader, plan, input.sampleRate, separated, input.estimatedFrames, counting, error)
      : options.quality != tQuality::Default
          ? RenderSeparated(source, input.sampleRate, options.quality, separated, input.estimatedFrames, counting,
                            error)
          : RenderStreams(targets, source, -1, options.blockSize, input.estimatedFrames, counting, error);
  if (!rendered) {
    *error = WriteFailure(job.outputs.front().path, *error);
    return false;
  }
  if (!reader.Failure().empty()) {
    *error = reader.Failure();
    return false;
  }
  for (size_t i = 0; i < lanes.size(); ++i)
    if (lanes[i]->converter && !lanes[i]->converter->Flush(error)) {
      *error = WriteFailure(job.outputs[i].path, *error);
      return false;
    }
  const float gain = options.normalize ? NormalizingGain(lanes, options.normalizeDb) : 1.0f;
  for (size_t i = 0; i < lanes.size(); ++i) {
    tLane& lane = *lanes[i];
    if ((options.normalize && !lane.spool.Replay(*lane.stage, gain, error)) || !lane.writer.Close(error) ||
        (options.tags && !WriteOutputTags(lane.file.Fd(), lane.format, lane.tags, error))) {
      *error = WriteFailure(job.outputs[i].path, *error);
      return false;
    }
  }
  // Everything that allocates happens before the outputs are committed: once they are,
  // the job has succeeded.
  tJobReport done = report ? *report : tJobReport();
  done.frames = frames;
  done.notes = reader.Notes();
  bool instrumental = false;  // an output that takes the centre out
  for (const tJobOutput& out : job.outputs) {
    quellar::tFrameSettings s;
    std::string ignored;
    instrumental |= FrameSettingsFor(Joined(options.settings, out.settings), input.sampleRate, &s, &ignored) &&
                    !s.isolate && s.enableCentre;
  }
  if (const std::string note = ChannelNote(plan, input.layout, instrumental); !note.empty()) done.notes.push_back(note);
  for (size_t i = 0; i < lanes.size(); ++i) {
    const tLane& lane = *lanes[i];
    const float peak = options.normalize ? lane.spool.Peak() : lane.stage->Peak();
    done.outputs.push_back(
        {job.outputs[i].path, lane.stage->ClippedSamples(), PeakDb(peak), gain == 1.0f ? 0.0 : PeakDb(gain)});
  }
  std::vector<tAtomicOutputFile*> files;
  for (auto& lane : lanes) files.push_back(&lane->file);
  if (!CommitTogether(files, error)) {
    // "cannot write PATH: No space left on device"
    if (const size_t cut = error->find(": No space left"); cut != std::string::npos)
      *error = "disk full: " + error->substr(0, cut);
    return false;
  }
  if (report) *report = std::move(done);
  return true;
}

}  // namespace

bool RunJob(const tPluginLibrary& library, const tJob& job, const tJobOptions& options, tJobReport* report,
            std::string* error, const tJobStartFn& started) {
  // Whatever goes wrong ends this job only: the lanes' destructors have removed its
  // temporaries by the time an exception arrives here.
  try {
    return Render(library, job, options, report, error, started);
  } catch (const std::bad_alloc&) {
    *error = "out of memory";
  } catch (const std::exception& e) {
    *error = std::string("failed: ") + e.what();
  } catch (...) {
    *error = "failed: unexpected error";
  }
  return false;
}

}  // namespace qhost
