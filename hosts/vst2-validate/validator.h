// The validation run: options, the plug-in's basic facts, and cases that each run in
// a forked child with a timeout, so that a crash or a hang fails one case only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

#include "hosts/vst2-validate/expectations.h"
#include "hosts/vst2-validate/figures.h"
#include "hosts/vst2-validate/options.h"

namespace vv {

// Facts read from one instance before the cases run.
struct tPluginInfo {
  bool loaded = false;
  char error[256] = {};
  char entryName[32] = {};
  char effectName[80] = {};
  int32_t uniqueId = 0;
  int32_t numInputs = 0, numOutputs = 0, numParams = 0, numPrograms = 0;
  int32_t flags = 0, initialDelay = 0;
  bool hasProcess = false, hasReplacing = false;
};

enum class eVerdict : int { kPass = 0, kFail = 1, kSkip = 2 };

// What a case body sees inside its child process.
class tCase {
 public:
  // Marks the case failed; the first few messages are kept for the report line.
  void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Ends nothing by itself: the body should return after calling it.
  void Skip(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A detail worth showing on the line of a passing case (figures, counts).
  void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool Failed() const;
  // Fails with `what` when `condition` is false; returns the condition.
  bool Check(bool condition, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  void Append(const char* prefix, const char* format, va_list args);
};

using tCaseBody = std::function<void(tCase&)>;

class tValidator {
 public:
  explicit tValidator(const tOptions& options);
  ~tValidator();

  const tOptions& Options() const { return options_; }
  const tPluginInfo& Info() const;
  const tExpectations& Expect() const { return expect_; }
  tFigures& Figures();
  bool GroupSelected(const char* group) const;

  // Reads the plug-in's facts in a child; false when it cannot be loaded or created.
  bool Probe();
  // full × strictness / 10, at least `minimum`.
  int Scaled(int full, int minimum = 1) const;
  // Runs `body` in a child with a timeout of `seconds` (scaled); prints the case line.
  void Run(const char* group, const std::string& name, double seconds, const tCaseBody& body);
  // Prints a skipped case without running anything.
  void Skipped(const char* group, const std::string& name, const std::string& why);

  // The figures block and the closing summary line; returns the exit status.
  int Finish();

 private:
  void PrintCaptured(int fd);
  void Print(eVerdict verdict, const char* group, const std::string& name, const std::string& text);

  tOptions options_;
  tExpectations expect_;
  struct tShared* shared_;
  int passed_ = 0, failed_ = 0, skipped_ = 0;
};

// True inside a build with AddressSanitizer or ThreadSanitizer (slower, other allocator).
bool SanitizerBuild();
// The shared figures of the run, valid in every child.
tFigures& RunFigures();
// The running validator, for case bodies.
const tValidator& Validator();
// Names the step a case is in, so that a crash or a hang can be placed.
void Stage(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vv
