// quellar-render IN OUT, and IN... [--stems] [--out DIR]: renders audio files through
// the plug-in. IN OUT renders one file into the named output. Otherwise every input
// file (folders are searched for audio files) gives NAME.instrumental.EXT (Remove) or
// NAME.centre.EXT (Isolate), or both with --stems, beside the input or under --out.
// Files render side by side (-j); one that fails does not stop the others, and the run
// ends with what was written, skipped and failed. Outputs that exist are skipped (-y
// replaces them), so running a stopped batch again finishes it. --quality high and best render offline
// (renderer/lib/separated_render.h) instead of through the plug-in.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "core/parameter_table.h"
#include "renderer/lib/atomic_output_file.h"
#include "renderer/lib/media_file.h"
#include "renderer/lib/output_format.h"
#include "renderer/lib/render_job.h"
#include "renderer/lib/user_values.h"
#include "renderer/cli/arguments.h"
#include "renderer/cli/clip_note.h"
#include "renderer/cli/command_table.h"
#include "renderer/cli/plugin_session.h"
#include "renderer/cli/progress_bar.h"
#include "renderer/cli/run_summary.h"

namespace fs = std::filesystem;

namespace {

// What folders are searched for by extension; files of other names count when FFmpeg
// finds audio in them. Named files are tried whatever they are.
const char* const kAudioExtensions[] = {"wav", "wave", "aif", "aiff", "aifc", "flac", "ogg", "oga", "opus", "mp3",
                                        "m4a", "mp4",  "aac", "alac", "wma",  "wv",   "ape", "mka", "webm", "caf"};
// The names of what this tool writes: NAME.instrumental.EXT and NAME.centre.EXT.
constexpr const char* kRemoveStem = "instrumental";
constexpr const char* kIsolateStem = "centre";

bool IsAudioName(const fs::path& p) {
  const std::string ext = qhost::ExtensionOf(p.filename().string());
  return std::find(std::begin(kAudioExtensions), std::end(kAudioExtensions), ext) != std::end(kAudioExtensions);
}

// "song.instrumental.wav": an output of an earlier run.
bool IsOurOutput(const fs::path& p) {
  const std::string stem = p.stem().extension().string();
  return stem == std::string(".") + kRemoveStem || stem == std::string(".") + kIsolateStem;
}

struct tPlannedJob {
  qhost::tJob job;
  std::string failure;  // set when planning already failed it
};

struct tPlan {
  std::vector<tPlannedJob> jobs;
  std::vector<std::string> notAudio;        // files in folders that are not audio
  std::vector<std::string> earlierOutputs;  // files in folders this tool wrote before
};

void AddJob(const tArguments& args, const fs::path& input, const fs::path& outFolder, tPlan* plan) {
  tPlannedJob planned;
  planned.job.input = input.string();
  std::string ext = args.format;
  if (ext.empty()) {
    ext = qhost::ExtensionOf(input.filename().string());
    if (!qhost::IsWritableExtension(ext)) ext = "wav";
  }
  const std::string name = input.stem().string();
  auto output = [&](const char* stem) { return (outFolder / (name + "." + stem + "." + ext)).string(); };
  if (args.stems) {
    planned.job.outputs = {{output(kRemoveStem), {{"Isolate", 0.0f}}}, {output(kIsolateStem), {{"Isolate", 1.0f}}}};
  } else {
    planned.job.outputs = {{output(qhost::IsolateSet(args.settings) ? kIsolateStem : kRemoveStem), {}}};
  }
  plan->jobs.push_back(std::move(planned));
}

tPlan MakePlan(const tArguments& args) {
  tPlan plan;
  for (const std::string& arg : args.positional) {
    const fs::path input(arg);
    std::error_code ec;
    if (!fs::is_directory(input, ec)) {
      const fs::path folder = args.outDir.empty() ? input.parent_path() : fs::path(args.outDir);
      AddJob(args, input, folder, &plan);
      continue;
    }
    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(input, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      if (!IsAudioName(it->path()) && !qhost::HasAudio(it->path().string()))
        plan.notAudio.push_back(it->path().string());
      else if (IsOurOutput(it->path()))
        plan.earlierOutputs.push_back(it->path().string());
      else
        files.push_back(it->path());
    }
    if (ec) {
      tPlannedJob failed;
      failed.job.input = arg;
      failed.failure = "cannot read the folder " + arg + ": " + ec.message();
      plan.jobs.push_back(failed);
      continue;
    }
    if (files.empty()) {
      tPlannedJob failed;
      failed.job.input = arg;
      failed.failure = "no audio files in " + arg;
      plan.jobs.push_back(failed);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      const fs::path within = f.parent_path().lexically_relative(input);
      const fs::path folder = args.outDir.empty() ? f.parent_path()
                              : within == "."     ? fs::path(args.outDir)
                                                  : fs::path(args.outDir) / within;
      AddJob(args, f, folder, &plan);
    }
  }
  // Two inputs that would write the same output ("a/song.mp3" and "b/song.mp3" into one
  // --out): the later one fails rather than replacing the first one's result.
  std::map<std::string, std::string> writers;
  for (auto& planned : plan.jobs) {
    if (!planned.failure.empty()) continue;
    for (const auto& out : planned.job.outputs) {
      const std::string key = fs::weakly_canonical(out.path).string();
      const auto [at, fresh] = writers.emplace(key, planned.job.input);
      if (!fresh && planned.failure.empty())
        planned.failure = "would write " + out.path + ", as " + at->second + " does";
    }
  }
  return plan;
}

// The options every job of a run shares.
qhost::tJobOptions JobOptions(const tArguments& args) {
  qhost::tJobOptions options;
  options.blockSize = args.blockSize;
  options.settings = args.settings;
  options.floatSamples = args.floatSamples;
  options.replace = args.force;
  options.quality = args.quality;
  options.normalize = args.normalize;
  options.normalizeDb = args.normalizeDb;
  return options;
}

// Clears, once per folder the run writes into, what killed runs left there.
int RemoveStaleTemporaries(const tPlan& plan) {
  std::set<std::string> folders;
  for (const auto& planned : plan.jobs)
    for (const auto& out : planned.job.outputs) folders.insert(fs::path(out.path).parent_path().string());
  int removed = 0;
  for (const std::string& folder : folders) removed += qhost::RemoveStaleTemporaries(folder);
  return removed;
}

int RunSingle(const tArguments& args, const qhost::tPluginLibrary& library) {
  tRunSummary summary;
  tInputRecord& record = summary.inputs.emplace_back();
  record.input = args.positional[0];
  qhost::tJob job{record.input, {{args.positional[1], {}}}};
  const std::string folder = fs::path(args.positional[1]).parent_path().string();
  if (const int removed = qhost::RemoveStaleTemporaries(folder); removed > 0)
    std::cerr << kToolName << ": removed " << removed << (removed == 1 ? " unfinished file" : " unfinished files")
              << " left by an interrupted run in " << (folder.empty() ? "." : folder) << '\n';
  qhost::tJobOptions options = JobOptions(args);
  tProgressDisplay display(!args.quiet, 1);
  int bar = -1;
  options.progress = [&](int64_t done, int64_t total) { display.Update(bar, done, total); };
  std::string error;
  const bool ok = qhost::RunJob(library, job, options, &record.report, &error,
                                [&](int64_t) { bar = display.Start(fs::path(job.input).filename().string()); });
  display.Finish();
  if (ok) {
    record.written.push_back(job.outputs.front().path);
  } else {
    // A second name that exists is more likely a second input than an output to replace.
    if (error.rfind("output exists: ", 0) == 0) error += "; to render several files, give --out DIR";
    record.failure = error;
  }
  for (const std::string& note : record.report.notes)
    std::cerr << kToolName << ": " << job.input << ": " << note << '\n';
  for (const auto& out : record.report.outputs)
    if (const std::string note = ClipNote(out); !note.empty()) std::cerr << note << '\n';  // a warning: still 0
  if (!args.summaryPath.empty() && !WriteSummaryJson(args.summaryPath, summary, &error)) return Fail(error);
  return ok ? 0 : Fail(record.failure);
}

int RunBatch(const tArguments& args, const qhost::tPluginLibrary& library) {
  if (args.stems) {
    // A preset's mode gives way to each stem's; a mode set by hand contradicts --stems.
    for (const auto& key : args.setKeys)
      if (qhost::TableParameterOf(key) == quellar::kIsolate)
        return Fail("--stems writes both modes: leave out --set " + key, 2);
  }
  if (!args.outDir.empty()) {
    std::error_code ec;
    fs::create_directories(args.outDir, ec);
    if (ec || !fs::is_directory(args.outDir))
      return Fail("cannot make the output folder " + args.outDir + ": " + (ec ? ec.message() : "a file is in the way"));
  }
  tPlan plan = MakePlan(args);
  std::vector<std::string> inputs;
  for (const auto& p : plan.jobs) inputs.push_back(p.job.input);

  tRunSummary summary;
  summary.notAudio = plan.notAudio;
  summary.earlierOutputs = plan.earlierOutputs;
  summary.staleTemporaries = RemoveStaleTemporaries(plan);
  summary.inputs.resize(plan.jobs.size());

  const int count = static_cast<int>(plan.jobs.size());
  const int cores = std::max(1u, std::thread::hardware_concurrency());
  const int workers = std::min(count, args.jobs > 0 ? args.jobs : std::min(cores, kMaxJobs));
  tProgressDisplay display(!args.quiet, count);
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i; (i = next++) < count;) {
      tPlannedJob& planned = plan.jobs[static_cast<size_t>(i)];
      tInputRecord& record = summary.inputs[static_cast<size_t>(i)];
      record.input = planned.job.input;
      record.failure = planned.failure;
      // Outputs already there are left alone (a run again after an interruption writes
      // only what is missing); -y replaces them.
      qhost::tJob job = planned.job;
      if (record.failure.empty() && !args.force) {
        job.outputs.clear();
        for (const auto& out : planned.job.outputs) {
          std::error_code ec;
          if (fs::exists(fs::symlink_status(out.path, ec)) && !fs::is_directory(out.path, ec))
            record.skipped.push_back(out.path);
          else
            job.outputs.push_back(out);
        }
      }
      if (record.failure.empty() && !job.outputs.empty()) {
        qhost::tJobOptions options = JobOptions(args);
        options.protectedPaths = inputs;
        int bar = -1;
        options.progress = [&](int64_t done, int64_t total) { display.Update(bar, done, total); };
        std::error_code ec;
        fs::create_directories(fs::path(job.outputs.front().path).parent_path(), ec);
        std::string error;
        const bool ok = qhost::RunJob(library, job, options, &record.report, &error,
                                      [&](int64_t) { bar = display.Start(record.input); });
        if (bar >= 0)
          display.End(bar);
        else
          display.End(display.Start(record.input));
        if (ok)
          for (const auto& out : job.outputs) record.written.push_back(out.path);
        else
          record.failure = error;
        for (const auto& out : record.report.outputs)
          if (const std::string note = ClipNote(out); !note.empty()) display.Print(note);
      } else {
        display.End(display.Start(record.input));
      }
      if (!record.failure.empty()) display.Print(std::string(kToolName) + ": " + record.input + ": " + record.failure);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < workers; ++t) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
  display.Finish();

  PrintSummary(std::cout, summary, args.quiet);
  if (!args.summaryPath.empty()) {
    std::string error;
    if (!WriteSummaryJson(args.summaryPath, summary, &error)) return Fail(error);
  }
  return summary.Failed() > 0 ? 1 : 0;
}

int RunRender(const tArguments& args) {
  std::string error;
  qhost::tPluginLibrary library;  // not needed offline
  if (args.quality == qhost::tQuality::Default && !LoadPlugin(args, &library, &error)) return Fail(error);
  qhost::PrepareOutputFiles();
  const bool single = args.outDir.empty() && !args.stems && args.format.empty() && args.positional.size() == 2;
  return single ? RunSingle(args, library) : RunBatch(args, library);
}

const tCommandRegistration kRender(
    {"", "", 1, 1 << 20,
     "IN OUT | IN... [--stems] [--out DIR] [-j N] [-y] [--quality default|high|best] [--normalize[=LEVEL]] "
     "[--set NAME=VALUE]... [--plugin PATH] [--block N] [--summary FILE.json]",
     "render IN into OUT (.wav .flac .aiff .ogg .opus .mp3), or each IN (files or folders) into "
     "NAME.instrumental.EXT or NAME.centre.EXT, or both with --stems (outputs that exist are skipped; -y "
     "replaces them); --quality high separates offline, "
     "more cleanly and more slowly, without the plug-in; --quality best adds a trained model of the voice",
     RunRender});

}  // namespace
