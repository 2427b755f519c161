// What the reader noticed about an input, in one-line sentences for the user: samples
// that were not numbers, damaged or missing audio replaced by silence, a file shorter
// than its header says, a change of sample rate, layout or sample format mid-stream.
// Sentences name no file (the caller puts its name in front).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/lib/sample_check.h"

namespace qhost {

// "1:02.3" (decimals 1), "0:01.250" (decimals 3); hours as "1:02:03.0".
std::string ClockTime(double seconds, int decimals);

class tReadNotes {
 public:
  explicit tReadNotes(int sampleRate) : rate_(sampleRate) {}

  // `packets` damaged packets (0 for a gap in the timestamps alone) replaced by
  // `frames` of silence at output frame `at`.
  void Damaged(int64_t at, int packets, int64_t frames);
  // The stream's `what` ("sample rate", ...) changes at output frame `at`, from `from` to
  // `to`; the output stays at `kept`.
  void Changed(int64_t at, const std::string& what, const std::string& from, const std::string& to,
               const std::string& kept);
  // One sentence each.
  std::vector<std::string> Sentences(const tNonFiniteCount& nonFinite, int64_t decoded, int64_t headerFrames) const;

 private:
  struct tChange {
    int64_t at;
    std::string what, from, to, kept;
    int count;
  };
  int rate_;
  int damagedPackets_ = 0;
  int gaps_ = 0;
  int64_t silence_ = 0;
  int64_t firstDamage_ = -1;
  std::vector<tChange> changes_;  // the first of each kind
};

}  // namespace qhost
