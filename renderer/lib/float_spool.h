// Frames held on disk until the whole render is known: a raw 32-bit float temporary
// beside an output, so that its peak can be measured before the output is written
// (quellar-render --normalize).
//
// Contract:
// - The temporary is named like an output's (".NAME.quellar-PID.XXXXXX" in the output's folder),
//   removed by Discard(), by the destructor and on an interrupt (atomic_output_file.h):
//   it never outlives the run.
// - It takes stereo or any other channel count; it costs 4 bytes per sample of disk.
// - Replay() reads it back once, from the start, scaled by `gain`, into another sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/lib/atomic_output_file.h"
#include "renderer/lib/frame_stream.h"

namespace qhost {

class tFloatSpool final : public tFrameSink {
 public:
  // A temporary beside `destination`, for `channels` channels.
  bool Create(const std::string& destination, int channels, std::string* error);

  int Channels() const override { return channels_; }
  bool Write(const float* interleaved, int64_t frames, std::string* error) override;

  // The largest |x| written.
  float Peak() const { return peak_; }
  // Writes everything spooled into `sink`, each sample times `gain`, then removes the temporary.
  bool Replay(tFrameSink& sink, float gain, std::string* error);
  void Discard() { file_.Discard(); }

 private:
  bool Flush(std::string* error);

  tAtomicOutputFile file_;
  int channels_ = 0;
  float peak_ = 0;
  std::vector<float> buffer_;
};

}  // namespace qhost
