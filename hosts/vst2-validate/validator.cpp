/*
 * Runs each case body in a forked child and turns the way the child ended into a PASS, FAIL or
 * SKIP line. Parent and child meet in one tShared block, mapped before the first fork: the child
 * leaves its messages, notes, stage and figures there, and the parent can read them even after a
 * crash. tCase and the free functions reach the block through a global set by the tValidator
 * constructor, so a validator must exist before they are used. Probe is itself such a case and
 * supplies the plug-in's facts; Finish prints the totals and gives the exit status.
 */
#include "hosts/vst2-validate/validator.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"

namespace vv {

namespace {

// Without a status of its own, a plug-in that calls exit(0) in the middle of a case would look
// like a child that finished.
constexpr int kChildDone = 42;  // exit status of a child that reported its verdict

}  // namespace

// Holds text in fixed arrays because only this block is shared: a std::string would keep its
// characters on the child's heap, where the parent cannot reach them.
struct tShared {
  tFigures figures;
  tPluginInfo info;
  int verdict = 0;
  bool failed = false;
  bool skipped = false;
  char message[1600] = {};
  char notes[600] = {};
  char stage[200] = {};
};

namespace {

// Both are set by the constructor and inherited through fork, with the mapping at the same address
// in the child.
tShared* g_shared = nullptr;
const tValidator* g_validator = nullptr;

// Adds one message to those already in the buffer, separated by "; ". With fewer than about 8
// bytes left the message is dropped whole: the 1600-byte buffer takes nothing more from length
// 1592 on.
void AppendTo(char* buf, size_t size, const char* prefix, const char* format, va_list args) {
  size_t len = std::strlen(buf);
  if (len + 8 >= size) return;
  if (len > 0) len += static_cast<size_t>(std::snprintf(buf + len, size - len, "; "));
  if (prefix) len += static_cast<size_t>(std::snprintf(buf + len, size - len, "%s", prefix));
  // snprintf returns the length it wanted, not what it wrote, so a long prefix can push len past
  // size. Without this test size - len would wrap around to a huge limit.
  if (len < size) std::vsnprintf(buf + len, size - len, format, args);
}

}  // namespace

// GCC announces the sanitizers through macros and Clang through __has_feature, so both are asked.
bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

tFigures& RunFigures() { return g_shared->figures; }
const tValidator& Validator() { return *g_validator; }

// Overwrites the previous step, so after a crash or a timeout the parent finds the last step the
// child named.
void Stage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_shared->stage, sizeof g_shared->stage, format, args);
  va_end(args);
}

void tCase::Append(const char* prefix, const char* format, va_list args) {
  AppendTo(g_shared->message, sizeof g_shared->message, prefix, format, args);
}

// Only records the failure; the body runs on, so one case can gather several messages.
void tCase::Fail(const char* format, ...) {
  g_shared->failed = true;
  va_list args;
  va_start(args, format);
  Append(nullptr, format, args);
  va_end(args);
}

// Shares the message buffer with Fail. Run looks at failed first, so a case that both failed and
// skipped is reported as failed.
void tCase::Skip(const char* format, ...) {
  g_shared->skipped = true;
  va_list args;
  va_start(args, format);
  Append(nullptr, format, args);
  va_end(args);
}

// Kept apart from the messages, because notes are printed only when the case passes.
void tCase::Note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendTo(g_shared->notes, sizeof g_shared->notes, nullptr, format, args);
  va_end(args);
}

bool tCase::Failed() const { return g_shared->failed; }

bool tCase::Check(bool condition, const char* format, ...) {
  if (condition) return true;
  g_shared->failed = true;
  va_list args;
  va_start(args, format);
  Append(nullptr, format, args);
  va_end(args);
  return false;
}

tValidator::tValidator(const tOptions& options) : options_(options) {
  // MAP_SHARED is what lets the parent see the child's writes; in a private mapping the child
  // would change its own copy.
  void* mem = mmap(nullptr, sizeof(tShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) {
    std::perror("mmap");
    std::_Exit(2);
  }
  shared_ = new (mem) tShared();
  g_shared = shared_;
  g_validator = this;
}

tValidator::~tValidator() {
  // The object was built by placement new in mapped memory, so it is destroyed by hand and then
  // unmapped; delete would give the memory to the wrong allocator.
  shared_->~tShared();
  munmap(shared_, sizeof(tShared));
}

const tPluginInfo& tValidator::Info() const { return shared_->info; }
tFigures& tValidator::Figures() { return shared_->figures; }

// An empty selection means that every group runs.
bool tValidator::GroupSelected(const char* group) const {
  return options_.only.empty() || options_.only.count(group) > 0;
}

int tValidator::Scaled(int full, int minimum) const {
  // Multiplies in 64 bits, so that a large full cannot overflow before the division. With
  // strictness 3, full 50 gives 15, while full 2 gives 0 and is raised to the minimum.
  const long long v = static_cast<long long>(full) * options_.strictness / 10;
  return v < minimum ? minimum : static_cast<int>(v);
}

// Loads the plug-in in a child like any other case, so a crash during loading leaves the validator
// running. The facts are copied by value into the shared block, as the instance disappears with
// the child.
bool tValidator::Probe() {
  Run("binary", "loads and creates an instance", 30, [](tCase& c) {
    tPluginInfo& info = g_shared->info;
    tPlugin plugin;
    if (!plugin.Load(c)) return;
    std::snprintf(info.entryName, sizeof info.entryName, "%s", plugin.Library().EntryName().c_str());
    auto fx = plugin.NewInstance(c);
    if (!fx) return;
    vst2::AEffect* e = fx->Raw();
    info.uniqueId = e->uniqueID;
    info.numInputs = e->numInputs;
    info.numOutputs = e->numOutputs;
    info.numParams = e->numParams;
    info.numPrograms = e->numPrograms;
    info.flags = e->flags;
    info.initialDelay = e->initialDelay;
    info.hasProcess = e->process != nullptr;
    info.hasReplacing = e->processReplacing != nullptr;
    std::snprintf(info.effectName, sizeof info.effectName, "%s", fx->Text(vst2::effGetEffectName, 0, 64).c_str());
    c.Check(info.numInputs >= 0 && info.numInputs <= 64 && info.numOutputs >= 0 && info.numOutputs <= 64,
            "implausible channel counts %d in, %d out", info.numInputs, info.numOutputs);
    c.Check(info.numParams >= 0 && info.numParams <= 100000, "implausible numParams %d", info.numParams);
    c.Check(info.hasReplacing, "no processReplacing entry");
    c.Check(info.initialDelay >= 0, "negative initialDelay %d", info.initialDelay);
    c.Note("entry %s, \"%s\" %s, %d in, %d out, %d parameters, flags %d, initialDelay %d", info.entryName,
           info.effectName, qhost::FourCCText(info.uniqueId).c_str(), info.numInputs, info.numOutputs, info.numParams,
           info.flags, info.initialDelay);
    // Set last, so a failed check, an early return or a crash leaves it false and makes Probe
    // return false.
    if (!c.Failed()) info.loaded = true;
  });
  if (!shared_->info.loaded) return false;
  // expect_ is an ordinary member, so it has to be set here in the parent; a value assigned in the
  // child would be lost.
  expect_ = ExpectationsFor(shared_->info.uniqueId);
  shared_->figures.reportedLatency = shared_->info.initialDelay;
  return true;
}

void tValidator::Skipped(const char* group, const std::string& name, const std::string& why) {
  ++skipped_;
  Print(eVerdict::kSkip, group, name, why);
}

// Forks, lets the child run the body, and waits for it with a deadline. The verdict comes from the
// exit status first and from the shared flags only when the child reached its end.
void tValidator::Run(const char* group, const std::string& name, double seconds, const tCaseBody& body) {
  // Clears what the previous case left. The figures are not reset, as they add up over the whole
  // run.
  shared_->failed = false;
  shared_->skipped = false;
  shared_->message[0] = 0;
  shared_->notes[0] = 0;
  shared_->stage[0] = 0;
  // Text still buffered at the fork would be copied into the child and written a second time when
  // the child flushes.
  std::fflush(stdout);
  std::fflush(stderr);
  // For example, 30 s at a timeoutScale of 1 stays 30 s, and becomes 120 s in a sanitizer build.
  const double limit = seconds * options_.timeoutScale * (SanitizerBuild() ? 4.0 : 1.0);
  const auto start = std::chrono::steady_clock::now();
  // What the child prints (the plug-in's chatter, a sanitizer's report) is kept aside and
  // shown under the line of a failed case.
  const int output = memfd_create("vst2-validate-case", 0);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::_Exit(2);
  }
  if (child == 0) {
    // Has the kernel kill the child when the parent dies, so a hanging plug-in is not left behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (output >= 0) {
      dup2(output, STDOUT_FILENO);
      dup2(output, STDERR_FILENO);
      close(output);
    }
    // An exception must not leave this block, or the child would unwind into its copy of the
    // parent's code. Its text replaces the messages gathered so far.
    try {
      tCase c;
      body(c);
    } catch (const std::exception& e) {
      shared_->failed = true;
      std::snprintf(shared_->message, sizeof shared_->message, "exception: %s", e.what());
    } catch (...) {
      shared_->failed = true;
      std::snprintf(shared_->message, sizeof shared_->message, "unknown exception");
    }
    // _Exit does not flush stdio, so it is done here. _Exit also skips exit handlers and static
    // destructors, which could otherwise disturb a finished verdict.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(kChildDone);
  }
  int status = 0;
  bool timedOut = false;
  for (;;) {
    // A blocking waitpid could not watch the deadline, so the child is polled about every 2 ms.
    const pid_t r = waitpid(child, &status, WNOHANG);
    if (r == child) break;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > limit) {
      kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this wait ends, and it collects the child so that no zombie
      // remains.
      waitpid(child, &status, 0);
      timedOut = true;
      break;
    }
    struct timespec ts {
      0, 2000000
    };
    nanosleep(&ts, nullptr);
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string text;
  eVerdict verdict;
  const std::string stage = shared_->stage[0] ? std::string(" during ") + shared_->stage : "";
  // The order matters: a child killed for its timeout also counts as signaled, and WEXITSTATUS
  // means something only once a signal is ruled out. Timeouts and unexpected exits are added to
  // the crash figure too.
  if (timedOut) {
    verdict = eVerdict::kFail;
    ++shared_->figures.crashes;
    char buf[128];
    std::snprintf(buf, sizeof buf, "timed out after %.0f s", limit);
    text = buf + stage;
    if (shared_->message[0]) text += std::string("; ") + shared_->message;
  } else if (WIFSIGNALED(status)) {
    verdict = eVerdict::kFail;
    ++shared_->figures.crashes;
    const int sig = WTERMSIG(status);
    // Gives the name without its prefix, such as SEGV, or null for a signal it does not know.
    const char* abbrev = sigabbrev_np(sig);
    text = std::string("crashed with SIG") + (abbrev ? abbrev : "?") + " (" + strsignal(sig) + ")" + stage;
    if (shared_->message[0]) text += std::string("; ") + shared_->message;
  } else if (WEXITSTATUS(status) != kChildDone) {
    verdict = eVerdict::kFail;
    ++shared_->figures.crashes;
    text = "the process exited with status " + std::to_string(WEXITSTATUS(status)) + stage +
           " (a sanitizer report or an exit() call in the plug-in)";
  } else if (shared_->failed) {
    verdict = eVerdict::kFail;
    text = shared_->message;
  } else if (shared_->skipped) {
    verdict = eVerdict::kSkip;
    text = shared_->message;
  } else {
    verdict = eVerdict::kPass;
    text = shared_->notes;
  }
  char took[32];
  std::snprintf(took, sizeof took, " [%.1f s]", elapsed);
  text += took;
  if (verdict == eVerdict::kPass)
    ++passed_;
  else if (verdict == eVerdict::kFail)
    ++failed_;
  else
    ++skipped_;
  Print(verdict, group, name, text);
  if (output >= 0) {
    if (verdict == eVerdict::kFail) PrintCaptured(output);
    close(output);
  }
}

// Prints at most 24 lines of the child's output, and then how many more were read: 30 lines give
// 24 and a remark about 6 more.
void tValidator::PrintCaptured(int fd) {
  constexpr int kMaxLines = 24;
  std::string all;
  char buf[4096];
  off_t at = 0;
  for (;;) {
    // The child wrote through the same open file, so the shared offset stands at the end of its
    // output. pread with an offset of its own starts at the beginning and ignores it.
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
    at += n;
    // Stops reading once more than 1 MiB is held, so endless chatter cannot fill the memory.
    if (all.size() > (1u << 20)) break;
  }
  int lines = 0;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string::npos) end = all.size();
    if (lines < kMaxLines) std::printf("        | %s\n", all.substr(pos, end - pos).c_str());
    ++lines;
    pos = end + 1;
  }
  if (lines > kMaxLines) std::printf("        | ... %d more lines of output\n", lines - kMaxLines);
  std::fflush(stdout);
}

void tValidator::Print(eVerdict verdict, const char* group, const std::string& name, const std::string& text) {
  const char* tag = verdict == eVerdict::kPass ? "PASS" : verdict == eVerdict::kFail ? "FAIL" : "SKIP";
  std::printf("%s  %-10s %s%s%s\n", tag, group, name.c_str(), text.empty() ? "" : ": ", text.c_str());
  std::fflush(stdout);
}

int tValidator::Finish() {
  const tFigures& f = shared_->figures;
  auto ms = [](uint64_t ns) { return static_cast<double>(ns) / 1e6; };
  std::printf("\nfigures:\n");
  std::printf("  calls made               %llu\n", (unsigned long long)f.calls.load());
  std::printf("  crashes                  %llu\n", (unsigned long long)f.crashes.load());
  std::printf("  canary overruns          %llu\n", (unsigned long long)f.canaryOverruns.load());
  std::printf("  NaN / Inf / subnormal    %llu / %llu / %llu samples\n", (unsigned long long)f.nanSamples.load(),
              (unsigned long long)f.infSamples.load(), (unsigned long long)f.subnormalSamples.load());
  std::printf("  lost samples             %llu\n", (unsigned long long)f.lostSamples.load());
  // A negative value means that no case has measured the latency.
  if (f.measuredLatency.load() >= 0)
    std::printf("  latency                  reported %lld, measured %lld samples\n",
                (long long)f.reportedLatency.load(), (long long)f.measuredLatency.load());
  else
    std::printf("  latency                  reported %lld, not measured\n", (long long)f.reportedLatency.load());
  std::printf("  real-time violations     %llu (allocations %llu, locks %llu, blocks over budget %llu)\n",
              (unsigned long long)(f.allocations.load() + f.locks.load() + f.overBudgetBlocks.load()),
              (unsigned long long)f.allocations.load(), (unsigned long long)f.locks.load(),
              (unsigned long long)f.overBudgetBlocks.load());
  bool timed = false;
  for (const tBlockTimes& t : f.blockTimes) {
    // Leaves out slots without data, and keeps a zero budget from becoming the divisor of the
    // percentages below.
    if (t.frames.load() == 0 || t.timedBlocks.load() == 0 || t.budgetNanos.load() == 0) continue;
    timed = true;
    const double budget = static_cast<double>(t.budgetNanos.load());
    char label[32];
    std::snprintf(label, sizeof label, "blocks of %llu", (unsigned long long)t.frames.load());
    std::printf(
        "  %-24s wall p50 %.3f ms, p99 %.3f ms, worst %.3f ms = %.1f%%; CPU worst %.3f ms = %.1f%% "
        "of the %.3f ms budget at %llu Hz (%llu blocks, %llu over budget)\n",
        label, ms(t.p50Nanos.load()), ms(t.p99Nanos.load()), ms(t.worstNanos.load()),
        100.0 * static_cast<double>(t.worstNanos.load()) / budget, ms(t.worstCpuNanos.load()),
        100.0 * static_cast<double>(t.worstCpuNanos.load()) / budget, ms(t.budgetNanos.load()),
        (unsigned long long)t.sampleRate.load(), (unsigned long long)t.timedBlocks.load(),
        (unsigned long long)t.overBudgetBlocks.load());
  }
  if (!timed) std::printf("  block time               not measured\n");
  std::printf("  editor cycles            %llu\n", (unsigned long long)f.editorCycles.load());
  std::printf("  X errors                 %llu\n", (unsigned long long)f.xErrors.load());
  if (skipped_ > 0) std::printf("  skipped cases            %d\n", skipped_);
  std::printf("\n%d passed, %d failed\n", passed_, failed_);
  std::fflush(stdout);
  // Skipped cases do not affect the exit status.
  return failed_ > 0 ? 1 : 0;
}

}  // namespace vv
