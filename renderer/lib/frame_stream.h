// Sources and sinks of interleaved 32-bit float frames, so that the render loop
// does not care whether audio comes from a file or from memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qhost {

class tFrameSource {
 public:
  virtual ~tFrameSource() = default;
  virtual int Channels() const = 0;
  // Reads up to `frames` frames; fewer (or 0) only at the end.
  virtual int64_t Read(float* interleaved, int64_t frames) = 0;
};

class tFrameSink {
 public:
  virtual ~tFrameSink() = default;
  virtual int Channels() const = 0;
  virtual bool Write(const float* interleaved, int64_t frames, std::string* error) = 0;
};

// Planar channels held in memory (the source keeps a pointer to them).
class tMemorySource final : public tFrameSource {
 public:
  explicit tMemorySource(const std::vector<std::vector<float>>* channels) : channels_(channels) {}
  int Channels() const override { return static_cast<int>(channels_->size()); }
  int64_t Read(float* interleaved, int64_t frames) override;

 private:
  const std::vector<std::vector<float>>* channels_;
  int64_t pos_ = 0;
};

}  // namespace qhost
