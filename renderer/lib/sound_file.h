// Audio files through libsndfile, read and written in blocks of interleaved
// 32-bit float frames (PCM is scaled to -1 .. 1; writing clips rather than wraps).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer/lib/frame_stream.h"

struct sf_private_tag;

namespace qhost {

// libsndfile format words for files the tools make themselves.
inline constexpr int kFormatWavPcm16 = 0x010002;
inline constexpr int kFormatWavFloat = 0x010006;

// What a file holds: libsndfile's format word (container | subtype), channels, rate, length.
struct tSoundFormat {
  int format = 0;
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = 0;
};

// An input path that exists, is no folder and may be read; false with the one-line
// reason a user is shown otherwise ("input not found: ...", "... is a folder").
bool CheckInputFile(const std::string& path, std::string* error);

class tSoundFileReader final : public tFrameSource {
 public:
  tSoundFileReader() = default;
  ~tSoundFileReader() override;
  tSoundFileReader(const tSoundFileReader&) = delete;
  tSoundFileReader& operator=(const tSoundFileReader&) = delete;

  // One-line reasons: "input not found: X", "cannot read X: ...", "unsupported audio file X: ...".
  bool Open(const std::string& path, std::string* error);
  void Close();
  const tSoundFormat& Format() const { return format_; }

  int Channels() const override { return format_.channels; }
  int64_t Read(float* interleaved, int64_t frames) override;

 private:
  sf_private_tag* file_ = nullptr;
  tSoundFormat format_;
};

class tSoundFileWriter final : public tFrameSink {
 public:
  tSoundFileWriter() = default;
  ~tSoundFileWriter() override;  // closes without reporting errors
  tSoundFileWriter(const tSoundFileWriter&) = delete;
  tSoundFileWriter& operator=(const tSoundFileWriter&) = delete;

  // Writes into an open descriptor (the caller keeps it) or into a path.
  bool OpenFd(int fd, const tSoundFormat& format, std::string* error);
  bool OpenPath(const std::string& path, const tSoundFormat& format, std::string* error);
  // Tags under FFmpeg's generic keys (output_tags.h) as libsndfile's strings, in WAV and
  // AIFF only: title, artist, album, date, genre, track, comment, copyright, license,
  // where the container keeps them (empty ones are left out). The other containers get
  // their tags from WriteOutputTags after Close. Before the first Write.
  void SetTags(const std::vector<std::pair<std::string, std::string>>& tags);
  // A lossy encoding's libsndfile compression level (0 best ... 1 smallest), variable
  // bit rate where the format has it. Before the first Write.
  void SetCompression(double level);
  // Flushes and closes; false (with *error) when the data could not be written.
  bool Close(std::string* error);

  int Channels() const override { return channels_; }
  bool Write(const float* interleaved, int64_t frames, std::string* error) override;
  // Integer samples left-aligned in 32 bits: a file of B bits stores each one's top B
  // bits as they are (WAV's unsigned 8 bits offset by 128), with no scaling.
  bool WriteInt(const int32_t* interleaved, int64_t frames, std::string* error);

 private:
  bool Opened(const std::string& what, std::string* error);

  sf_private_tag* file_ = nullptr;
  int channels_ = 0;
  int format_ = 0;
};

// The format for writing `path` with `channels` channels at `sampleRate`: the container
// from the extension (.wav, .flac, .aif/.aiff, .ogg/.oga), the subtype of `inputFormat`
// where that container takes it, else the container's usual one (FLAC and WAV/AIFF
// 24/16-bit PCM, OGG Vorbis). Returns false with a one-line reason for other extensions.
bool OutputFormatFor(const std::string& path, int inputFormat, int channels, int sampleRate, int* format,
                     std::string* error);

}  // namespace qhost
