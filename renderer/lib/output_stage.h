// The last step before an output file's writer: float frames become the samples the
// file stores, and what would not fit is counted rather than lost in silence.
//
// Contract:
// - Integer PCM (8, 16, 24, 32 bits): the stage quantises itself and hands the writer
//   integers that libsndfile stores unchanged. 16- and 8-bit words get TPDF dither at
//   their last bit (two uniform sources of +-0.5 step each, from a generator with a fixed
//   seed: the same frames and seed give the same file); 24 and 32 bits are rounded
//   without dither, as libsndfile rounds them from float (FLAC at its own depth, WAV and
//   AIFF at 32 bits with the low bits dropped), so those files keep their bytes.
//   Samples beyond the word are clamped to it and counted.
// - Lossy encodings get the floats; samples beyond full scale (|x| > 1) are counted,
//   since players clip what the decoder gives back there, and held at +-kLossyLimit
//   (+24 dBFS), beyond which encoders fail.
// - Float PCM keeps every value, above 1 too; nothing counts as clipped.
// - Peak(): the largest |x| that came in, whatever the encoding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/lib/frame_stream.h"
#include "renderer/lib/sound_file.h"

namespace qhost {

inline constexpr float kLossyLimit = 16.0f;

class tOutputStage final : public tFrameSink {
 public:
  // `format` is libsndfile's format word the writer was opened with; `seed` tells the
  // dither of one output from another's (the stems of one input take different ones).
  tOutputStage(tSoundFileWriter& writer, int format, uint32_t seed);

  int Channels() const override { return writer_.Channels(); }
  bool Write(const float* interleaved, int64_t frames, std::string* error) override;

  int64_t ClippedSamples() const { return clipped_; }
  float Peak() const { return peak_; }
  // The largest |x| that is stored without clipping: the word's largest value, or 1.
  double Ceiling() const;

 private:
  enum class tKind { Integer, Float, Lossy };
  float Dither();

  tSoundFileWriter& writer_;
  tKind kind_ = tKind::Float;
  int bits_ = 0;
  bool roundAt32_ = false;  // WAV and AIFF: libsndfile's own rounding, at 32 bits
  bool dither_ = false;
  uint64_t state_;
  int64_t clipped_ = 0;
  float peak_ = 0;
  std::vector<int32_t> words_;
  std::vector<float> held_;  // lossy samples held at the limit
};

// Decibels relative to full scale of a linear peak; -inf for silence.
double PeakDb(double peak);

}  // namespace qhost
