/*
 * Spools float frames to a temporary file while tracking their peak, then plays them back scaled.
 * Write gathers samples in a buffer that Flush empties to disk; Replay flushes the rest, rewinds
 * the same descriptor and feeds the sink. Create must succeed first, and Replay works once, since
 * it ends by discarding the file.
 */
#include "renderer/lib/float_spool.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace qhost {

namespace {

constexpr size_t kBufferSamples = 1 << 16;

std::string WriteError() { return std::string("cannot write output: ") + std::strerror(errno); }

}  // namespace

bool tFloatSpool::Create(const std::string& destination, int channels, std::string* error) {
  channels_ = channels;
  peak_ = 0;
  buffer_.clear();
  buffer_.reserve(kBufferSamples);
  return file_.Create(destination, error);
}

bool tFloatSpool::Flush(std::string* error) {
  const char* p = reinterpret_cast<const char*>(buffer_.data());
  size_t left = buffer_.size() * sizeof(float);
  // A write may take only part of the data, so the loop goes on from where it stopped.
  while (left > 0) {
    const ssize_t n = ::write(file_.Fd(), p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = WriteError();
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool tFloatSpool::Write(const float* interleaved, int64_t frames, std::string* error) {
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
  float peak = peak_;
  for (size_t i = 0; i < n; ++i) {
    // fmax ignores a NaN operand, so a NaN sample leaves the peak as it was.
    peak = std::fmax(peak, std::fabs(interleaved[i]));
    buffer_.push_back(interleaved[i]);
    if (buffer_.size() == kBufferSamples && !Flush(error)) return false;
  }
  peak_ = peak;
  return true;
}

bool tFloatSpool::Replay(tFrameSink& sink, float gain, std::string* error) {
  if (!Flush(error)) return false;
  if (::lseek(file_.Fd(), 0, SEEK_SET) != 0) {
    *error = std::string("cannot read back the render: ") + std::strerror(errno);
    return false;
  }
  const size_t frameBytes = static_cast<size_t>(channels_) * sizeof(float);
  // Rounded down to whole frames, so a full block never splits one: 6 channels give 10922 frames,
  // 65532 samples.
  std::vector<float> block(kBufferSamples / static_cast<size_t>(channels_) * static_cast<size_t>(channels_));
  size_t have = 0;  // bytes in `block`
  for (;;) {
    const ssize_t n =
        ::read(file_.Fd(), reinterpret_cast<char*>(block.data()) + have, block.size() * sizeof(float) - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::string("cannot read back the render: ") + std::strerror(errno);
      return false;
    }
    have += static_cast<size_t>(n);
    const size_t frames = have / frameBytes;
    // Short reads add up until the block is full; only at the end of the file does a partly filled
    // block go out.
    if (frames > 0 && (n == 0 || have == block.size() * sizeof(float))) {
      const size_t samples = frames * static_cast<size_t>(channels_);
      for (size_t i = 0; i < samples; ++i) block[i] *= gain;
      if (!sink.Write(block.data(), static_cast<int64_t>(frames), error)) return false;
      have = 0;
    }
    if (n == 0) break;
  }
  file_.Discard();
  return true;
}

}  // namespace qhost
