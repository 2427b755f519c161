#include "renderer/lib/output_stage.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace qhost {

tOutputStage::tOutputStage(tSoundFileWriter& writer, int format, uint32_t seed)
    : writer_(writer), state_(0x9E3779B97F4A7C15ull ^ (uint64_t{seed} * 0xD1B54A32D192ED03ull)) {
  const int container = format & SF_FORMAT_TYPEMASK;
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: bits_ = 8; break;
    case SF_FORMAT_PCM_16: bits_ = 16; break;
    case SF_FORMAT_PCM_24: bits_ = 24; break;
    case SF_FORMAT_PCM_32: bits_ = 32; break;
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: kind_ = tKind::Float; return;
    default: kind_ = tKind::Lossy; return;
  }
  kind_ = tKind::Integer;
  dither_ = bits_ <= 16;
  roundAt32_ = !dither_ && container != SF_FORMAT_FLAC;
}

double tOutputStage::Ceiling() const {
  if (kind_ != tKind::Integer || roundAt32_) return 1.0;  // WAV/AIFF 24-bit: anything below 1 fits
  return 1.0 - std::ldexp(1.0, 1 - bits_);
}

// Triangular noise of +-1 step: the sum of two uniform values of +-0.5 each, drawn
// from one step of a 64-bit mixing generator (24 bits apiece).
float tOutputStage::Dither() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  constexpr float kUnit = 1.0f / 16777216.0f;
  return static_cast<float>(z >> 40) * kUnit + static_cast<float>((z >> 16) & 0xFFFFFF) * kUnit - 1.0f;
}

bool tOutputStage::Write(const float* interleaved, int64_t frames, std::string* error) {
  const size_t n = static_cast<size_t>(frames) * static_cast<size_t>(Channels());
  float peak = peak_;
  for (size_t i = 0; i < n; ++i) peak = std::fmax(peak, std::fabs(interleaved[i]));
  peak_ = peak;
  if (kind_ == tKind::Float) return writer_.Write(interleaved, frames, error);
  if (kind_ == tKind::Lossy) {
    bool wild = false;
    for (size_t i = 0; i < n; ++i) {
      clipped_ += std::fabs(interleaved[i]) > 1.0f;
      wild |= !(std::fabs(interleaved[i]) <= kLossyLimit);
    }
    if (!wild) return writer_.Write(interleaved, frames, error);
    // Encoders are made for samples near full scale: the MP3 encoder aborts the process on
    // values far beyond it. Such samples are clipped (and counted) anyway; held at the limit.
    held_.resize(n);
    for (size_t i = 0; i < n; ++i) held_[i] = std::clamp(interleaved[i], -kLossyLimit, kLossyLimit);
    return writer_.Write(held_.data(), frames, error);
  }
  words_.resize(n);
  if (roundAt32_) {
    // What libsndfile does from float for WAV and AIFF: round at 32 bits (in float), and
    // store the top bits of that.
    for (size_t i = 0; i < n; ++i) {
      const float s = interleaved[i] * 2147483648.0f;
      if (s >= 2147483648.0f) {
        words_[i] = INT32_MAX;
        ++clipped_;
      } else if (s <= -2147483648.0f) {
        words_[i] = INT32_MIN;
        clipped_ += s < -2147483648.0f;
      } else {
        words_[i] = static_cast<int32_t>(std::lrintf(s));
      }
    }
  } else {
    const float scale = std::ldexp(1.0f, bits_ - 1);
    const long top = (1L << (bits_ - 1)) - 1, bottom = -(1L << (bits_ - 1));
    const int shift = 32 - bits_;
    for (size_t i = 0; i < n; ++i) {
      const float s = std::fmin(std::fmax(interleaved[i] * scale, -2 * scale), 2 * scale);  // NaN: the bottom
      long q = std::lrintf(s);
      if (q > top || q < bottom) ++clipped_;  // beyond the word before any dither
      if (dither_) q = std::lrintf(s + Dither());
      q = q > top ? top : q < bottom ? bottom : q;
      words_[i] = static_cast<int32_t>(static_cast<uint32_t>(q) << shift);
    }
  }
  return writer_.WriteInt(words_.data(), frames, error);
}

double PeakDb(double peak) { return peak > 0 ? 20 * std::log10(peak) : -INFINITY; }

}  // namespace qhost
