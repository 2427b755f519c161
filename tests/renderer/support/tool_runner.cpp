/*
 * Runs programs as child processes and makes, writes and reads back the audio files they work on.
 * Run sends the child's output to files in a tTempDir and reads them after the child ends, while
 * RunInTerminal reads a pseudo-terminal as the child writes. WriteAudio encodes through the sound
 * file writer; ReadAudio and DecodeAudio share Decode, which reads through tMediaReader. Failures
 * in setting up a run or in opening, decoding or writing audio are thrown as std::runtime_error,
 * whereas a child's own failure comes back in exitCode.
 */
#include "support/tool_runner.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "renderer/lib/media_file.h"
#include "renderer/lib/sound_file.h"

namespace tooltest {

namespace fs = std::filesystem;

tRun Run(const std::string& program, const std::vector<std::string>& args) {
  // Output goes to files rather than pipes, so the child cannot block on a full pipe while the
  // parent sits in waitpid. The folder lives until return, after both files have been read.
  tTempDir capture;
  const std::string outPath = capture / "stdout", errPath = capture / "stderr";
  // The pointers borrow from program and args, which outlive the call to execv; the closing null
  // is how execv finds the end of the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    // _exit leaves without running the exit handlers or flushing the stdio buffers inherited from
    // the test process. 126 means the redirection could not be set up, 127 that execv failed.
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  tRun run;
  // A child killed by signal 9 gives 137, as a shell would report it.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadBytes(outPath);
  run.err = ReadBytes(errPath);
  return run;
}

tTempDir::tTempDir() {
  std::string pattern = (fs::temp_directory_path() / "quellar-tools-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

tTempDir::~tTempDir() {
  std::error_code ec;
  // Owner rights come back first, since a folder a test made read-only could not be emptied. The
  // error code overloads keep the destructor from throwing over file system errors.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::vector<std::string> tTempDir::ListOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // directory_iterator gives entries in no specified order, so sorting makes comparisons
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

tAudio MakeSignal(int format, int sampleRate, int channels, size_t frames, float peak) {
  tAudio a{format, sampleRate, std::vector<std::vector<float>>(static_cast<size_t>(channels))};
  // One generator runs on through all the channels, so their noise differs, yet each call with the
  // same arguments gives the same signal.
  uint32_t noise = 12345;
  for (int c = 0; c < channels; ++c) {
    auto& x = a.channels[static_cast<size_t>(c)];
    x.resize(frames);
    // Channel 0 gets 477 Hz, channel 1 917 Hz.
    const double hz = 440.0 * (c + 1) + 37.0;
    for (size_t i = 0; i < frames; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.4;
      // n is within ±0.2 and is halved here, so samples stay within 0.9 of peak: 0.8 from the tone
      // and 0.1 from the noise.
      x[i] = static_cast<float>(peak * (0.8 * std::sin(2 * M_PI * hz * i / sampleRate) + n / 2));
    }
  }
  return a;
}

void WriteAudio(const std::string& path, const tAudio& audio) {
  const int channels = static_cast<int>(audio.channels.size());
  qhost::tSoundFileWriter writer;
  std::string error;
  if (!writer.OpenPath(path, {audio.format, channels, audio.sampleRate}, &error)) throw std::runtime_error(error);
  std::vector<float> interleaved;
  // Frames() is the length of channel 0, so every other channel must be at least as long.
  for (size_t i = 0; i < audio.Frames(); ++i)
    for (const auto& c : audio.channels) interleaved.push_back(c[i]);
  // Close runs only after a successful Write, and its own failure counts too.
  if (!writer.Write(interleaved.data(), static_cast<int64_t>(audio.Frames()), &error) || !writer.Close(&error))
    throw std::runtime_error(error);
}

namespace {

// libsndfile's format word of a file FFmpeg decoded: the codec says the encoding, and
// for PCM the byte order the container (little-endian WAV, big-endian AIFF).
int FormatWord(const qhost::tMediaInfo& info) {
  // The container sits in the high bits and the encoding in the low ones, so they combine with OR:
  // WAV with 16-bit PCM is 0x010002.
  constexpr int kWav = 0x010000, kAiff = 0x020000, kFlac = 0x170000, kOgg = 0x200000, kMpeg = 0x230000;
  constexpr int kS8 = 0x0001, kPcm16 = 0x0002, kPcm24 = 0x0003, kPcm32 = 0x0004, kU8 = 0x0005, kFloat = 0x0006,
                kDouble = 0x0007, kVorbis = 0x0060, kOpus = 0x0064, kMp3 = 0x0082;
  static const std::pair<const char*, int> kCodecs[] = {
      {"pcm_u8", kWav | kU8},          {"pcm_s16le", kWav | kPcm16},    {"pcm_s24le", kWav | kPcm24},
      {"pcm_s32le", kWav | kPcm32},    {"pcm_f32le", kWav | kFloat},    {"pcm_f64le", kWav | kDouble},
      {"pcm_s8", kAiff | kS8},         {"pcm_s16be", kAiff | kPcm16},   {"pcm_s24be", kAiff | kPcm24},
      {"pcm_s32be", kAiff | kPcm32},   {"pcm_f32be", kAiff | kFloat},   {"pcm_f64be", kAiff | kDouble},
      {"vorbis", kOgg | kVorbis},      {"opus", kOgg | kOpus},          {"mp3", kMpeg | kMp3}};
  for (const auto& [codec, word] : kCodecs)
    if (info.codec == codec) return word;
  // FLAC has one codec name for every depth, so the bit count decides; anything but 8 or 16 is
  // reported as 24-bit.
  if (info.codec == "flac") return kFlac | (info.encoding.bits == 8 ? kS8 : info.encoding.bits == 16 ? kPcm16 : kPcm24);
  throw std::runtime_error("no libsndfile format for codec " + info.codec);
}

// Every frame of the file as quellar-render reads it, planar.
tAudio Decode(const std::string& path, qhost::tMediaInfo* info) {
  qhost::tMediaReader reader;
  std::string error;
  if (!reader.Open(path, &error)) throw std::runtime_error(error);
  *info = reader.Info();
  const size_t channels = static_cast<size_t>(info->channels);
  tAudio a{0, info->sampleRate, std::vector<std::vector<float>>(channels)};
  std::vector<float> block(4096 * channels);
  // Read returns the number of frames, not samples, hence the channel factor in the index. Zero or
  // less ends the loop, and Failure() then tells an error from the end of the file.
  for (int64_t got; (got = reader.Read(block.data(), 4096)) > 0;)
    for (int64_t i = 0; i < got; ++i)
      for (size_t c = 0; c < channels; ++c) a.channels[c].push_back(block[static_cast<size_t>(i) * channels + c]);
  if (!reader.Failure().empty()) throw std::runtime_error(reader.Failure());
  return a;
}

}  // namespace

tAudio ReadAudio(const std::string& path) {
  qhost::tMediaInfo info;
  tAudio a = Decode(path, &info);
  a.format = FormatWord(info);
  return a;
}

tAudio DecodeAudio(const std::string& path, std::string* title, std::string* artist) {
  qhost::tMediaInfo info;
  tAudio a = Decode(path, &info);
  if (title) *title = info.title;
  if (artist) *artist = info.artist;
  return a;
}

std::string tFileTags::Get(const std::string& key) const {
  // With duplicate keys the first one wins, and the match is case-sensitive.
  for (const auto& [k, v] : tags)
    if (k == key) return v;
  return "(none)";
}

tFileTags ReadTags(const std::string& path) {
  qhost::tMediaReader reader;
  std::string error;
  if (!reader.Open(path, &error)) throw std::runtime_error(error);
  return {reader.Info().tags, reader.Info().cover.mime, reader.Info().cover.data};
}

tRun RunInTerminal(const std::string& program, const std::vector<std::string>& args, int columns) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = static_cast<unsigned short>(columns);
  int master = -1;
  // The child gets the terminal as stdin, stdout and stderr, so both outputs arrive mixed in
  // run.out and run.err stays empty.
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  tRun run;
  char buf[4096];
  // The terminal is drained before waitpid, because a child with more output than its buffer holds
  // would otherwise never exit. An interrupted read is retried; any other error ends the loop, as
  // on Linux when the child's side has closed.
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) run.out.append(buf, static_cast<size_t>(n));
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// A file that cannot be opened gives an empty string, not an exception.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tooltest
