/*
 * Maps an output path's extension to a libsndfile format word, a sample rate and a compression
 * level. ChooseOutputFormat takes the extension from ExtensionOf, picks the encoding by container,
 * depth and `floatSamples`, moves the rate to one the encoder accepts, and has libsndfile confirm
 * the combination before handing it out. Nothing here opens a file or keeps state.
 */
#include "renderer/lib/output_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace qhost {

namespace {

// libsndfile's compression levels (0 best ... 1 smallest) for a high quality:
// MP3 VBR about 245 kbit/s (V0), Vorbis about q6, Opus about 200 kbit/s in stereo.
constexpr double kMp3Compression = 0.0;
constexpr double kVorbisCompression = 0.4;
constexpr double kOpusCompression = 0.6;

// The rate an encoder that takes only `rates` gets: the input's when listed, else the
// lowest listed above it, else the highest.
int NearestRate(int rate, std::initializer_list<int> rates) {
  // Returns the first rate that is high enough, so `rates` must be ascending and not empty. With
  // Opus's list 44100 gives 48000, 11025 gives 12000, and 96000 falls through to the last, 48000.
  for (int r : rates)
    if (r >= rate) return r;
  return *(rates.end() - 1);
}

// Asks libsndfile whether it can write this combination, which also covers limits on the channel
// count.
bool Valid(int format, int channels, int sampleRate) {
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = sampleRate;
  return sf_format_check(&info) != 0;
}

// Depths other than 8, 16 and 32 become 24 bits. 8 bits come back signed, which the caller changes
// for WAV.
int PcmSubtype(int bits, bool flac) {
  switch (bits) {
    case 8: return SF_FORMAT_PCM_S8;
    case 16: return SF_FORMAT_PCM_16;
    case 32: return flac ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_32;
    default: return SF_FORMAT_PCM_24;
  }
}

}  // namespace

std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "a.b/c" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Expects what ExtensionOf returns: lower case, without the dot.
bool IsWritableExtension(const std::string& ext) {
  for (const char* e : {"wav", "flac", "aif", "aiff", "ogg", "oga", "opus", "mp3"})
    if (ext == e) return true;
  return false;
}

bool ChooseOutputFormat(const std::string& path, const tSourceEncoding& source, bool floatSamples, int channels,
                        int sampleRate, tOutputFormat* out, std::string* error) {
  const std::string ext = ExtensionOf(path);
  // Filled locally, so `*out` stays untouched when the choice fails.
  tOutputFormat f;
  f.sampleRate = sampleRate;
  // `source.bits` has a meaning for PCM only; other inputs take 24 below.
  const bool pcmInput = source.kind == tSourceEncoding::tKind::Pcm;
  if (ext == "wav" || ext == "aif" || ext == "aiff") {
    const int container = ext == "wav" ? SF_FORMAT_WAV : SF_FORMAT_AIFF;
    int subtype = floatSamples ? SF_FORMAT_FLOAT : PcmSubtype(pcmInput ? source.bits : 24, false);
    if (subtype == SF_FORMAT_PCM_S8 && container == SF_FORMAT_WAV) subtype = SF_FORMAT_PCM_U8;  // WAV's 8 bits
    f.format = container | subtype;
  } else if (ext == "flac") {
    if (floatSamples) {
      *error = "FLAC holds no float samples: leave out --float, or write .wav or .aiff";
      return false;
    }
    f.format = SF_FORMAT_FLAC | PcmSubtype(pcmInput ? source.bits : 24, true);
  } else if (ext == "ogg" || ext == "oga") {
    f.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    f.compression = kVorbisCompression;
  } else if (ext == "opus") {
    f.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    f.sampleRate = NearestRate(sampleRate, {8000, 12000, 16000, 24000, 48000});
    f.compression = kOpusCompression;
  } else if (ext == "mp3") {
    f.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    f.sampleRate = NearestRate(sampleRate, {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000});
    f.compression = kMp3Compression;
  } else {
    *error = "unsupported output format '" + (ext.empty() ? path : "." + ext) + "' (write " + kWritableExtensions + ")";
    return false;
  }
  // Checked at the rate the encoder gets, which for Opus and MP3 may differ from the input's.
  if (!Valid(f.format, channels, f.sampleRate)) {
    *error = "cannot write " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz as ." +
             ext;
    return false;
  }
  *out = f;
  return true;
}

}  // namespace qhost
