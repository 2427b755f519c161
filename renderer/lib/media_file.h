// Audio files of any common kind read through FFmpeg's libraries (WAV, AIFF, FLAC,
// Ogg Vorbis, Opus, MP3, M4A/AAC, ALAC, Wave64, ...), as interleaved 32-bit float frames
// at the file's own rate and in its layout as it starts; a later change of rate, layout
// or sample format is converted to those. Lost audio (damaged packets, gaps in the
// timestamps) becomes silence of its length and samples that are not numbers become 0,
// so that what is read stays aligned with the file; Notes() says what was found. And a
// sink that changes the rate on the way to an encoder that takes only some rates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "renderer/lib/frame_stream.h"
#include "renderer/lib/output_format.h"

namespace qhost {

// The lowest and highest sample rates read: those the plug-in is checked at (8 to 384
// kHz; its frame lengths grow with the rate, 4 times the 48 kHz length above 100 kHz).
// A header's rate beyond them is damage, not a recording.
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 384000;

// An attached picture (a cover).
struct tCoverPicture {
  std::string mime;  // "image/jpeg", "image/png", ...
  std::string description;
  std::string data;  // the image file's bytes
};

struct tMediaInfo {
  int sampleRate = 0;
  int channels = 0;
  int64_t estimatedFrames = 0;  // from the container's duration; 0 when it has none
  tSourceEncoding encoding;
  std::string codec;          // FFmpeg's name of it: "mp3", "aac", "pcm_s16le", ...
  std::string title, artist;  // also in `tags`
  // Every tag of the file and of its audio stream, with FFmpeg's generic lower-case keys
  // (title, artist, album, album_artist, track, disc, date, genre, composer, comment, ...),
  // in file order; a key of the stream that the file has too is left out.
  std::vector<std::pair<std::string, std::string>> tags;
  tCoverPicture cover;  // data empty when none
  // FFmpeg's short name of each channel, in order: "FL", "FR", "FC", "LFE", "BL", "SL", ...
  // (the usual layout for the count where the file names none).
  std::vector<std::string> channelNames;
  std::string layout;  // FFmpeg's name of the layout: "mono", "stereo", "5.1(side)", ...
};

// Whether FFmpeg finds an audio stream in `path` (quickly: opens it and looks; a picture
// or a text has none).
bool HasAudio(const std::string& path);

class tMediaReader final : public tFrameSource {
 public:
  tMediaReader();
  ~tMediaReader() override;
  tMediaReader(const tMediaReader&) = delete;
  tMediaReader& operator=(const tMediaReader&) = delete;

  // One-line reasons: "input not found: X", "cannot read X: ...", "unsupported audio
  // file X: ..." (no audio in it, a sample rate outside kMinSampleRate .. kMaxSampleRate, ...).
  bool Open(const std::string& path, std::string* error);
  const tMediaInfo& Info() const { return info_; }

  int Channels() const override { return info_.channels; }
  // Decodes up to `frames`; fewer only at the end, or when reading failed (Failure()).
  int64_t Read(float* interleaved, int64_t frames) override;
  // Why reading stopped before the end of the file; empty when it did not.
  const std::string& Failure() const { return failure_; }
  // What reading found, one sentence each (no file name): damaged audio replaced by
  // silence, samples that were not numbers, changes of format, a file shorter than its
  // header says. Complete once Read has returned fewer frames than asked for.
  std::vector<std::string> Notes() const;

 private:
  struct tImpl;
  bool DecodeMore();

  std::unique_ptr<tImpl> impl_;
  tMediaInfo info_;
  std::string path_;
  std::string failure_;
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
