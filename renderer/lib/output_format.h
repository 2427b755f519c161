// Which encoding an output file gets: the container from the file's extension, and
// within it an encoding that keeps what the input had where the container can.
#pragma once

#include <string>

namespace qhost {

// How the samples of an input were stored.
struct tSourceEncoding {
  enum class tKind { Pcm, Float, Lossy };
  tKind kind = tKind::Lossy;
  int bits = 0;  // Pcm only: 8, 16, 24 or 32
};

struct tOutputFormat {
  int format = 0;           // libsndfile's format word (container | encoding)
  int sampleRate = 0;       // the input's, but where the encoder takes only some (Opus, MP3)
  double compression = -1;  // libsndfile's compression level for lossy encodings; -1 for none
};

// The extensions outputs may have, as the help and messages list them.
inline constexpr const char* kWritableExtensions = ".wav, .flac, .aiff, .ogg, .opus or .mp3";

// "wav", "mp3", ... in lower case; "" when the name has none.
std::string ExtensionOf(const std::string& path);
bool IsWritableExtension(const std::string& ext);

// The format for `path`: PCM containers (.wav, .aif/.aiff, .flac) keep the input's
// depth where they hold it (FLAC at most 24 bits), and take 24-bit PCM for lossy or
// float input, or 32-bit float with `floatSamples` (not in FLAC); .ogg/.oga is
// Vorbis, .opus Opus and .mp3 MPEG layer III, each at a high quality. False with a
// one-line reason that names what would work.
bool ChooseOutputFormat(const std::string& path, const tSourceEncoding& source, bool floatSamples, int channels,
                        int sampleRate, tOutputFormat* out, std::string* error);

}  // namespace qhost
