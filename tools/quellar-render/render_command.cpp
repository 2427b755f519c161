// quellar-render IN OUT, and IN... [--stems] [--out DIR]: renders audio files through
// the plug-in. IN OUT renders one file into the named output. Otherwise every input
// file (folders are searched for audio files) gives NAME.instrumental.EXT (Remove) or
// NAME.centre.EXT (Isolate), or both with --stems, beside the input or under --out.
// Files render side by side (-j); one that fails does not stop the others, and the run
// ends with what was written and what failed. --quality high renders through the offline
// centre separator (tools/hostlib/separated_render.h) instead of the plug-in.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "core/parameter_table.h"
#include "tools/hostlib/atomic_output_file.h"
#include "tools/hostlib/media_file.h"
#include "tools/hostlib/output_format.h"
#include "tools/hostlib/render_job.h"
#include "tools/hostlib/user_values.h"
#include "tools/quellar-render/arguments.h"
#include "tools/quellar-render/command_table.h"
#include "tools/quellar-render/plugin_session.h"
#include "tools/quellar-render/progress_bar.h"

namespace fs = std::filesystem;

namespace {

// What folders are searched for by extension; files of other names count when FFmpeg
// finds audio in them. Named files are tried whatever they are.
const char* const kAudioExtensions[] = {"wav",  "wave", "aif", "aiff", "aifc", "flac", "ogg", "oga", "opus", "mp3",
                                        "m4a",  "mp4",  "aac", "alac", "wma",  "wv",   "ape", "mka", "webm", "caf"};
// The names of what this tool writes: NAME.instrumental.EXT and NAME.centre.EXT.
constexpr const char* kRemoveStem = "instrumental";
constexpr const char* kIsolateStem = "centre";

bool IsAudioName(const fs::path& p) {
  const std::string ext = qhost::ExtensionOf(p.filename().string());
  return std::find(std::begin(kAudioExtensions), std::end(kAudioExtensions), ext) != std::end(kAudioExtensions);
}

// "song.instrumental.wav": an output of an earlier run.
bool IsOurOutput(const fs::path& p) {
  // stem() drops the last extension and extension() then takes the one before it, dot included:
  // "song.instrumental.wav" gives ".instrumental". A file called just "instrumental.wav" gives an
  // empty string and is not matched.
  const std::string stem = p.stem().extension().string();
  return stem == std::string(".") + kRemoveStem || stem == std::string(".") + kIsolateStem;
}

// The mode the settings leave the instance in (the last word wins).
bool IsolateSet(const std::vector<qhost::tParameterSetting>& settings) {
  // The table's default holds when no setting names the parameter.
  bool isolate = quellar::SwitchOn(quellar::kParameterTable[quellar::kIsolate].Default);
  for (const auto& s : settings)
    if (qhost::TableParameterOf(s.key) == quellar::kIsolate) isolate = quellar::SwitchOn(s.value);
  return isolate;
}

// One input and its outputs. An empty failure is what marks a job as good: RunBatch stores render
// errors in the same field and builds its summary and exit code from it.
struct tPlannedJob {
  qhost::tJob job;
  std::string failure;  // set when planning already failed it
};

struct tPlan {
  std::vector<tPlannedJob> jobs;
  std::vector<std::string> notAudio;       // files in folders that are not audio
  std::vector<std::string> earlierOutputs;  // files in folders this tool wrote before
};

void AddJob(const tArguments& args, const fs::path& input, const fs::path& outFolder, tPlan* plan) {
  tPlannedJob planned;
  planned.job.input = input.string();
  std::string ext = args.format;
  // Without a chosen format the output keeps the input's extension, or becomes a WAV when that
  // extension cannot be written.
  if (ext.empty()) {
    ext = qhost::ExtensionOf(input.filename().string());
    if (!qhost::IsWritableExtension(ext)) ext = "wav";
  }
  const std::string name = input.stem().string();
  auto output = [&](const char* stem) { return (outFolder / (name + "." + stem + "." + ext)).string(); };
  if (args.stems) {
    // One job with two outputs, each carrying its own Isolate value. RunBatch refuses a user
    // setting of that parameter together with --stems, so the two cannot contradict each other.
    planned.job.outputs = {{output(kRemoveStem), {{"Isolate", 0.0f}}}, {output(kIsolateStem), {{"Isolate", 1.0f}}}};
  } else {
    // The output has no settings of its own; the mode comes from args.settings, which RunBatch
    // passes in the job options. IsolateSet only picks the matching name, so both must read the
    // same settings.
    planned.job.outputs = {{output(IsolateSet(args.settings) ? kIsolateStem : kRemoveStem), {}}};
  }
  plan->jobs.push_back(std::move(planned));
}

// Turns the arguments into jobs in the order given. Problems found here become failed jobs instead
// of ending the run, so they are counted and reported like render failures.
tPlan MakePlan(const tArguments& args) {
  tPlan plan;
  for (const std::string& arg : args.positional) {
    const fs::path input(arg);
    std::error_code ec;
    // With the error code a missing path does not throw; it counts as a file and is planned as
    // one.
    if (!fs::is_directory(input, ec)) {
      const fs::path folder = args.outDir.empty() ? input.parent_path() : fs::path(args.outDir);
      AddJob(args, input, folder, &plan);
      continue;
    }
    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(input, fs::directory_options::skip_permission_denied, ec), end;
    // An entry whose type cannot be read is skipped: increment sets ec afresh, so only an error in
    // walking the folder itself ends the loop.
    for (; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      // The name is tested first, so HasAudio is asked only about files with other extensions.
      if (!IsAudioName(it->path()) && !qhost::HasAudio(it->path().string()))
        plan.notAudio.push_back(it->path().string());
      else if (IsOurOutput(it->path()))
        plan.earlierOutputs.push_back(it->path().string());
      else
        files.push_back(it->path());
    }
    // A walk that breaks off gives one failed job for the whole folder; the files found up to then
    // are not rendered.
    if (ec) {
      tPlannedJob failed;
      failed.job.input = arg;
      failed.failure = "cannot read the folder " + arg + ": " + ec.message();
      plan.jobs.push_back(failed);
      continue;
    }
    // Also reached when the folder holds nothing but earlier outputs or files that are not audio.
    if (files.empty()) {
      tPlannedJob failed;
      failed.job.input = arg;
      failed.failure = "no audio files in " + arg;
      plan.jobs.push_back(failed);
    }
    // Directory order is unspecified. Sorting keeps the report, and the choice of which job wins a
    // clash over an output, the same from run to run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      // Rebuilds the folder's structure under --out: with input "music" and --out "out",
      // "music/live/a.flac" goes to "out/live". A file directly in "music" gives ".", which is
      // left out of the path.
      const fs::path within = f.parent_path().lexically_relative(input);
      const fs::path folder = args.outDir.empty() ? f.parent_path()
                              : within == "." ? fs::path(args.outDir)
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
      // The outputs need not exist yet, and different spellings of one path must compare equal;
      // weakly_canonical resolves the part that exists and normalises the rest.
      const std::string key = fs::weakly_canonical(out.path).string();
      // emplace keeps the first writer and returns it when the key is taken. With one format for
      // all, "a.flac" and "a.mp3" in the same folder both want "a.instrumental.wav" or its centre
      // twin, and the second fails naming the first.
      const auto [at, fresh] = writers.emplace(key, planned.job.input);
      if (!fresh && planned.failure.empty())
        planned.failure = "would write " + out.path + ", as " + at->second + " does";
    }
  }
  return plan;
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Shows at most three file names without their folders; a longer list ends in ", ...".
std::string FirstFew(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size() && i < 3; ++i) list += (i ? ", " : "") + fs::path(names[i]).filename().string();
  if (names.size() > 3) list += ", ...";
  return list;
}

// Needs exactly two positional arguments, which RunRender checks before choosing this path.
int RunSingle(const tArguments& args, const qhost::tPluginLibrary& library) {
  qhost::tJob job{args.positional[0], {{args.positional[1], {}}}};
  qhost::tJobOptions options;
  options.blockSize = args.blockSize;
  options.settings = args.settings;
  options.floatSamples = args.floatSamples;
  options.replace = args.force;
  options.highQuality = args.highQuality;
  tProgressDisplay display(!args.quiet, 1);
  // Set by the callback handed to RunJob below; the progress function captures it by reference and
  // so sees the new value.
  int bar = -1;
  options.progress = [&](int64_t done, int64_t total) { display.Update(bar, done, total); };
  qhost::tJobReport report;
  std::string error;
  const bool ok = qhost::RunJob(library, job, options, &report, &error,
                                [&](int64_t) { bar = display.Start(fs::path(job.input).filename().string()); });
  display.Finish();
  if (!ok) {
    // A second name that exists is more likely a second input than an output to replace.
    if (error.rfind("output exists: ", 0) == 0) error += "; to render several files, give --out DIR";
    return Fail(error);
  }
  for (const std::string& note : report.notes) std::cerr << kToolName << ": " << job.input << ": " << note << '\n';
  return 0;
}

// Plans all jobs, renders them on a pool of threads, then reports from the main thread. Returns 0
// when every job succeeded, 1 when one failed or the output folder cannot be made, and 2 for
// conflicting arguments.
int RunBatch(const tArguments& args, const qhost::tPluginLibrary& library) {
  if (args.stems) {
    for (const auto& s : args.settings)
      if (qhost::TableParameterOf(s.key) == quellar::kIsolate)
        return Fail("--stems writes both modes: leave out --set " + s.key, 2);
  }
  if (!args.outDir.empty()) {
    std::error_code ec;
    fs::create_directories(args.outDir, ec);
    // The second test runs only when ec is clear, and catches a path that exists but is not a
    // folder.
    if (ec || !fs::is_directory(args.outDir))
      return Fail("cannot make the output folder " + args.outDir + ": " + (ec ? ec.message() : "a file is in the way"));
  }
  tPlan plan = MakePlan(args);
  // Each job gets the whole list as protectedPaths, not just its own input. Given "song.wav" and
  // "song.instrumental.wav" by name, the first job's output can be the second job's input.
  std::vector<std::string> inputs;
  for (const auto& p : plan.jobs) inputs.push_back(p.job.input);

  const int count = static_cast<int>(plan.jobs.size());
  // hardware_concurrency may return 0 when the count is unknown; that becomes one core.
  const int cores = std::max(1u, std::thread::hardware_concurrency());
  // There are never more workers than jobs: 3 jobs on 8 cores start at most 3. The kMaxJobs limit
  // applies here only when -j gives no number.
  const int workers = std::min(count, args.jobs > 0 ? args.jobs : std::min(cores, kMaxJobs));
  tProgressDisplay display(!args.quiet, count);
  std::vector<std::string> failures(plan.jobs.size());
  // One slot per job, allocated before the threads start. Each worker writes only the slots of
  // jobs it claimed, so no lock is needed.
  std::vector<std::vector<std::string>> notes(plan.jobs.size());
  std::atomic<int> next{0};
  auto work = [&] {
    // The atomic increment gives each index to one worker, and a worker stops at its first index
    // past the end. With 3 jobs and 2 workers, next finishes at 5.
    for (int i; (i = next++) < count;) {
      tPlannedJob& planned = plan.jobs[static_cast<size_t>(i)];
      const std::string name = planned.job.input;
      if (planned.failure.empty()) {
        qhost::tJobOptions options;
        options.blockSize = args.blockSize;
        options.settings = args.settings;
        options.floatSamples = args.floatSamples;
        options.replace = args.force;
        options.protectedPaths = inputs;
        options.highQuality = args.highQuality;
        int bar = -1;
        options.progress = [&](int64_t done, int64_t total) { display.Update(bar, done, total); };
        std::error_code ec;
        // The outputs of a job share a folder, so the first one's is enough. The error code
        // matters because an exception leaving a thread would end the program; an empty parent, as
        // for a bare "song.wav", does no harm.
        fs::create_directories(fs::path(planned.job.outputs.front().path).parent_path(), ec);
        qhost::tJobReport report;
        std::string error;
        const bool ok = qhost::RunJob(library, planned.job, options, &report, &error,
                                      [&](int64_t) { bar = display.Start(name); });
        // A job that fails before its start callback has no bar yet. Starting and ending one here
        // gives every job one Start and one End, matching the count passed to the display.
        if (bar >= 0) display.End(bar); else display.End(display.Start(name));
        // Success is judged later by the text alone, so this relies on RunJob filling in error
        // when it fails.
        if (!ok) planned.failure = error;
        notes[static_cast<size_t>(i)] = report.notes;
      } else {
        display.End(display.Start(name));
      }
      // Goes through the display because other workers may still be drawing their bars.
      if (!planned.failure.empty()) display.Print(std::string(kToolName) + ": " + name + ": " + planned.failure);
    }
  };
  std::vector<std::thread> threads;
  // Counts from 1 because this thread runs work() too; a single worker starts no extra thread.
  for (int t = 1; t < workers; ++t) threads.emplace_back(work);
  work();
  // The workers use this function's locals by reference, and the summary reads plan and notes
  // without a lock, so all must have ended first.
  for (auto& t : threads) t.join();
  display.Finish();

  std::vector<std::string> written;
  size_t failed = 0;
  for (size_t i = 0; i < plan.jobs.size(); ++i) {
    if (!plan.jobs[i].failure.empty()) {
      ++failed;
      continue;
    }
    // With --stems each input adds two paths, so two inputs report as "Wrote 4 files from 2
    // inputs".
    for (const auto& out : plan.jobs[i].job.outputs) written.push_back(out.path);
  }
  // --quiet hides this list only; notes, left-out files and failures are still printed.
  if (!args.quiet) {
    std::cout << "Wrote " << Plural(written.size(), "file", "files") << " from "
              << Plural(plan.jobs.size() - failed, "input", "inputs") << (written.empty() ? "." : ":") << '\n';
    for (const auto& w : written) std::cout << "  " << w << '\n';
  }
  for (size_t i = 0; i < plan.jobs.size(); ++i)
    if (!notes[i].empty()) {
      std::cout << plan.jobs[i].job.input << ":\n";
      for (const std::string& note : notes[i]) std::cout << "  " << note << '\n';
    }
  if (!plan.notAudio.empty())
    std::cout << "Left out " << Plural(plan.notAudio.size(), "file that is not audio", "files that are not audio")
              << ": " << FirstFew(plan.notAudio) << '\n';
  if (!plan.earlierOutputs.empty())
    std::cout << "Left out " << Plural(plan.earlierOutputs.size(), "output", "outputs") << " of an earlier run: "
              << FirstFew(plan.earlierOutputs) << '\n';
  if (failed > 0) {
    std::cout << "Failed " << failed << " of " << Plural(plan.jobs.size(), "input", "inputs") << ":\n";
    for (const auto& p : plan.jobs)
      if (!p.failure.empty()) std::cout << "  " << p.job.input << ": " << p.failure << '\n';
  }
  std::cout.flush();
  return failed > 0 ? 1 : 0;
}

int RunRender(const tArguments& args) {
  std::string error;
  qhost::tPluginLibrary library;  // not needed by --quality high
  // With --quality high the library stays unloaded and is passed on as it is.
  if (!args.highQuality && !LoadPlugin(args, &library, &error)) return Fail(error);
  qhost::RemoveTemporaryOnInterrupt();
  // Two bare paths mean IN OUT. Any of --out, --stems or a format makes both of them inputs.
  const bool single = args.outDir.empty() && !args.stems && args.format.empty() && args.positional.size() == 2;
  return single ? RunSingle(args, library) : RunBatch(args, library);
}

const tCommandRegistration kRender(
    {"", "", 1, 1 << 20,
     "IN OUT | IN... [--stems] [--out DIR] [-j N] [-y] [--quality default|high] [--set NAME=VALUE]... [--plugin PATH] "
     "[--block N]",
     "render IN into OUT (.wav .flac .aiff .ogg .opus .mp3), or each IN (files or folders) into "
     "NAME.instrumental.EXT or NAME.centre.EXT, or both with --stems; --quality high separates offline, "
     "more cleanly and more slowly, without the plug-in",
     RunRender});

}  // namespace
