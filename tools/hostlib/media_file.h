// Audio files of any common kind read through FFmpeg's libraries (WAV, AIFF, FLAC,
// Ogg Vorbis, Opus, MP3, M4A/AAC, ALAC, ...), as interleaved 32-bit float frames at
// the file's own rate; and a sink that changes the rate on the way to an encoder
// that takes only some rates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/hostlib/frame_stream.h"
#include "tools/hostlib/output_format.h"

namespace qhost {

// An embedded picture (the cover): its MIME type ("image/png", "image/jpeg"), its
// description, and the image file's bytes.
struct tCoverPicture {
  std::string mime;
  std::string description;
  std::string data;  // empty when there is none
};

struct tMediaInfo {
  int sampleRate = 0;
  int channels = 0;
  int64_t estimatedFrames = 0;  // from the container's duration; 0 when it has none
  tSourceEncoding encoding;
  std::string codec;  // FFmpeg's name of it: "mp3", "aac", "pcm_s16le", ...
  std::string title, artist;
  // Every tag under FFmpeg's generic lower-case keys (title, artist, album, album_artist,
  // track, disc, date, genre, composer, comment, ...), the container's then the audio
  // stream's, in file order.
  std::vector<std::pair<std::string, std::string>> tags;
  tCoverPicture cover;  // the attached picture, if any
};

class tMediaReader final : public tFrameSource {
 public:
  tMediaReader();
  ~tMediaReader() override;
  tMediaReader(const tMediaReader&) = delete;
  tMediaReader& operator=(const tMediaReader&) = delete;

  // One-line reasons: "input not found: X", "cannot read X: ...", "unsupported audio
  // file X: ...", "no audio in X".
  bool Open(const std::string& path, std::string* error);
  const tMediaInfo& Info() const { return info_; }

  int Channels() const override { return info_.channels; }
  // Decodes up to `frames`; fewer only at the end, or when reading failed (Failure()).
  int64_t Read(float* interleaved, int64_t frames) override;
  // Why reading stopped before the end of the file; empty when it did not.
  const std::string& Failure() const { return failure_; }
  // Packets the decoder could not decode (damaged data), skipped as players skip them.
  int DamagedPackets() const { return damaged_; }

 private:
  struct tImpl;
  bool DecodeMore();

  std::unique_ptr<tImpl> impl_;
  tMediaInfo info_;
  std::string path_;
  std::string failure_;
  int damaged_ = 0;
};

// Passes frames on to `sink` at another rate (band-limited).
class tRateConverter final : public tFrameSink {
 public:
  tRateConverter(tFrameSink& sink, int fromRate, int toRate);
  ~tRateConverter() override;
  tRateConverter(const tRateConverter&) = delete;
  tRateConverter& operator=(const tRateConverter&) = delete;

  int Channels() const override { return sink_.Channels(); }
  bool Write(const float* interleaved, int64_t frames, std::string* error) override;
  // Writes what the converter still holds; after the last Write.
  bool Flush(std::string* error);

 private:
  bool Convert(const float* interleaved, int64_t frames, std::string* error);

  struct tImpl;
  std::unique_ptr<tImpl> impl_;
  tFrameSink& sink_;
};

}  // namespace qhost
