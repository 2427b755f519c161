// Audio files written through libsndfile in blocks of interleaved 32-bit float frames
// (PCM is scaled from -1 .. 1 and clipped rather than wrapped) or of integer words.
// Files are read through FFmpeg (media_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer/lib/frame_stream.h"

struct sf_private_tag;
struct SF_INFO;

namespace qhost {

// libsndfile format words for files the tools make themselves.
inline constexpr int kFormatWavPcm16 = 0x010002;
inline constexpr int kFormatWavFloat = 0x010006;

// What a file is to hold: libsndfile's format word (container | subtype), channels, rate.
struct tSoundFormat {
  int format = 0;
  int channels = 0;
  int sampleRate = 0;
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
  // The format kept for writing, and libsndfile's description of it.
  SF_INFO Prepare(const tSoundFormat& format);
  bool Opened(const std::string& what, std::string* error);

  sf_private_tag* file_ = nullptr;
  int channels_ = 0;
  int format_ = 0;
};

}  // namespace qhost
