// Running the tools as subprocesses, and the files they work on.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tooltest {

struct tRun {
  int exitCode = -1;  // the exit status, or 128 + signal
  std::string out, err;
};

// Runs `program` with `args` (no shell), capturing stdout and stderr.
tRun Run(const std::string& program, const std::vector<std::string>& args);

// A fresh folder under the system's temporary folder, removed with everything in it.
class tTempDir {
 public:
  tTempDir();
  ~tTempDir();
  tTempDir(const tTempDir&) = delete;
  tTempDir& operator=(const tTempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries, sorted.
  std::vector<std::string> List() const { return ListOf(path_); }
  static std::vector<std::string> ListOf(const std::string& folder);

 private:
  std::string path_;
};

// Planar audio and its file format.
struct tAudio {
  int format = 0;
  int sampleRate = 0;
  std::vector<std::vector<float>> channels;
  size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// A deterministic test signal: a different tone plus noise in each channel, peak about `peak`.
tAudio MakeSignal(int format, int sampleRate, int channels, size_t frames, float peak);
void WriteAudio(const std::string& path, const tAudio& audio);
// An audio file decoded as quellar-render reads it (FFmpeg), with `format` the libsndfile
// format word its codec stands for (WAV, AIFF and FLAC PCM, Ogg Vorbis or Opus, MP3).
tAudio ReadAudio(const std::string& path);
// The same with `format` left 0, for any audio file.
// Title and artist come back in *title and *artist when asked for.
tAudio DecodeAudio(const std::string& path, std::string* title = nullptr, std::string* artist = nullptr);
// Every tag of a file as quellar-render reads it (FFmpeg's generic lower-case keys), and
// its cover picture.
struct tFileTags {
  std::vector<std::pair<std::string, std::string>> tags;
  std::string coverMime, cover;  // cover: the image's bytes, empty when none
  // The value under `key`, or "(none)".
  std::string Get(const std::string& key) const;
};
tFileTags ReadTags(const std::string& path);
// Runs `program` with stdin, stdout and stderr on a pseudo-terminal `columns` wide;
// everything it wrote comes back in `out`.
tRun RunInTerminal(const std::string& program, const std::vector<std::string>& args, int columns = 100);
std::string ReadBytes(const std::string& path);

}  // namespace tooltest
