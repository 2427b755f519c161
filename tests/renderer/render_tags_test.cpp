// Tags and the cover picture kept in quellar-render's outputs: every tag each container
// holds, the cover where it holds one, and a title that names the stem. The tag writers
// are also run on files libsndfile wrote, to show that the audio is left as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/tool_runner.h"
#include "renderer/lib/output_tags.h"
#include "renderer/lib/tags_flac.h"
#include "renderer/lib/tags_ogg.h"

namespace {

using tooltest::tAudio;

// libsndfile format words.
constexpr int kWav = 0x010000, kAiff = 0x020000, kFlac = 0x170000, kOgg = 0x200000, kMpeg = 0x230000;
constexpr int kPcm16 = 0x0002, kVorbis = 0x0060, kOpus = 0x0064, kMp3 = 0x0082;

// A 2 x 1 RGB image.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00\x00"
    "\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\x00\x04\xff\x19\x00\x08\xff\x01\xff\x40"
    "\x21\x2c\x2e\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    71);

// The same image with a private chunk of `filler` bytes before IEND: a cover larger than
// an Ogg page (and than ID3's 7-bit size bytes) that is still a valid PNG.
std::string LargePng(size_t filler) {
  std::string chunk = "prVt";
  for (size_t i = 0; i < filler; ++i) chunk += static_cast<char>((i * 7919) >> 3);
  uint32_t crc = 0xffffffffu;
  for (unsigned char c : chunk) {
    crc ^= c;
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  std::string out = kPng.substr(0, kPng.size() - 12);
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(filler >> s);
  out += chunk;
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>(crc >> s);
  return out + kPng.substr(kPng.size() - 12);
}

// What the test input carries: the usual tags, one of no standard frame, and UTF-8 text.
const qhost::tTagList kInputTags = {{"title", "Night Song"},   {"artist", "Élan Vital ♪"},
                                    {"album", "Long Album"},   {"album_artist", "Various"},
                                    {"track", "3/12"},         {"disc", "1/2"},
                                    {"date", "2024-05-01"},    {"genre", "Jazz"},
                                    {"composer", "A. Writer"}, {"comment", "first take"},
                                    {"mood", "calm"}};

std::string Read(const std::string& path) { return tooltest::ReadBytes(path); }
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A FLAC tagged by our own writer, as the files people have are by theirs.
void WriteTaggedFlac(const std::string& path, const qhost::tTagList& tags, const std::string& cover) {
  tooltest::WriteAudio(path, tooltest::MakeSignal(kFlac | kPcm16, 48000, 2, 24000, 0.3f));
  std::string bytes = Read(path), why;
  ASSERT_TRUE(qhost::RewriteFlacTags(&bytes, {tags, {"image/png", "front", cover}}, &why)) << why;
  Write(path, bytes);
}

struct tTagCase {
  const char* ext;
  std::vector<std::string> missing;  // keys FFmpeg does not read back from the container
};
void PrintTo(const tTagCase& c, std::ostream* os) { *os << c.ext; }

class RenderTags : public testing::TestWithParam<tTagCase> {};

TEST_P(RenderTags, StemsKeepEveryTagAndTheCoverWithTheirOwnTitle) {
  const tTagCase& c = GetParam();
  tooltest::tTempDir dir;
  WriteTaggedFlac(dir / "song.flac", kInputTags, kPng);
  const auto run =
      tooltest::Run(QUELLAR_RENDER_PATH, {dir / "song.flac", "--stems", "--format", c.ext, "--out", dir / "out", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const auto& [stem, title] : {std::pair<std::string, std::string>{"instrumental", "Night Song (Instrumental)"},
                                    {"centre", "Night Song (Vocals)"}}) {
    SCOPED_TRACE(stem);
    const std::string out = dir / ("out/song." + stem + "." + c.ext);
    const tooltest::tFileTags got = tooltest::ReadTags(out);
    EXPECT_EQ(got.Get("title"), title);
    for (const auto& [key, value] : kInputTags) {
      if (key == "title") continue;
      const bool missing = std::find(c.missing.begin(), c.missing.end(), key) != c.missing.end();
      EXPECT_EQ(got.Get(key), missing ? "(none)" : value) << key;
    }
    EXPECT_EQ(got.cover, kPng);
    EXPECT_EQ(got.coverMime, "image/png");
    EXPECT_GT(tooltest::DecodeAudio(out).Frames(), 20000u);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderTags,
                         testing::Values(tTagCase{"mp3", {}}, tTagCase{"flac", {}}, tTagCase{"ogg", {}},
                                         tTagCase{"opus", {}}, tTagCase{"aiff", {}},
                                         // FFmpeg reads a WAV's LIST INFO chunk and then passes over its
                                         // "id3 " chunk (which has them all: TagWriters below), but for the cover.
                                         tTagCase{"wav", {"album_artist", "disc", "composer", "mood"}}),
                         [](const testing::TestParamInfo<tTagCase>& info) { return std::string(info.param.ext); });

// One output: the title follows the mode it is rendered in; a file without a title
// gives its name.
TEST(RenderTags, SingleOutputTitleNamesItsMode) {
  tooltest::tTempDir dir;
  WriteTaggedFlac(dir / "song.flac", {{"title", "Night Song"}, {"artist", "Someone"}}, kPng);
  tooltest::WriteAudio(dir / "untitled take.wav", tooltest::MakeSignal(kWav | kPcm16, 44100, 2, 8000, 0.3f));
  struct {
    std::string in, out;
    std::vector<std::string> extra;
    std::string title;
  } cases[] = {
      {dir / "song.flac", dir / "a.flac", {}, "Night Song (Instrumental)"},
      {dir / "song.flac", dir / "b.mp3", {"--set", "Mode=Isolate"}, "Night Song (Vocals)"},
      {dir / "song.flac",
       dir / "c.ogg",
       {"--set", "Mode=Isolate", "--set", "Mode=Remove"},
       "Night Song (Instrumental)"},
      {dir / "untitled take.wav", dir / "d.wav", {"--set", "Mode=Isolate"}, "untitled take (Vocals)"},
      {dir / "untitled take.wav", dir / "e.flac", {"--quality", "high"}, "untitled take (Instrumental)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    std::vector<std::string> args = {c.in, c.out, "-q"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto run = tooltest::Run(QUELLAR_RENDER_PATH, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto got = tooltest::ReadTags(c.out);
    EXPECT_EQ(got.Get("title"), c.title);
    if (c.in == dir / "song.flac") {
      EXPECT_EQ(got.Get("artist"), "Someone");
    }
  }
}

// What describes the input's encoding or container rather than the song is not carried over.
TEST(RenderTags, ContainerDetailsAreLeftBehind) {
  tooltest::tTempDir dir;
  const std::string tone = std::string(TOOLS_FIXTURES) + "/tone.m4a";  // AAC in MP4, tagged by FFmpeg
  ASSERT_NE(tooltest::ReadTags(tone).Get("major_brand"), "(none)");
  const auto run = tooltest::Run(QUELLAR_RENDER_PATH, {tone, dir / "out.flac", "-q"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto got = tooltest::ReadTags(dir / "out.flac");
  for (const char* key :
       {"major_brand", "minor_version", "compatible_brands", "handler_name", "vendor_id", "encoder", "language"})
    EXPECT_EQ(got.Get(key), "(none)") << key;
  EXPECT_EQ(got.Get("title"), "Test Tone (Instrumental)");
  EXPECT_EQ(got.Get("artist"), "Quellar Tests");
}

// The tag writers on files libsndfile wrote: afterwards the file decodes to exactly the
// same samples, and carries the tags and a cover larger than an Ogg page, or, written
// again, only the new tags.
TEST(TagWriters, LeaveTheAudioAsItWas) {
  const std::string cover = LargePng(150000);
  const qhost::tOutputTags tags{kInputTags, {"", "the cover", cover}};
  for (const auto& [name, format] : {std::pair<const char*, int>{"a.mp3", kMpeg | kMp3},
                                     {"a.flac", kFlac | kPcm16},
                                     {"a.ogg", kOgg | kVorbis},
                                     {"a.opus", kOgg | kOpus},
                                     {"a.wav", kWav | kPcm16},
                                     {"a.aiff", kAiff | kPcm16}}) {
    SCOPED_TRACE(name);
    tooltest::tTempDir dir;
    const std::string path = dir / name;
    tooltest::WriteAudio(path, tooltest::MakeSignal(format, 48000, 2, 30000, 0.3f));
    const tAudio before = tooltest::DecodeAudio(path);
    // With the cover the head grows; written again without it (MP3, FLAC, Ogg) it shrinks.
    const bool appends = format == (kWav | kPcm16) || format == (kAiff | kPcm16);
    for (const qhost::tOutputTags& t : appends ? std::vector{tags} : std::vector{tags, {{{"title", "Short"}}, {}}}) {
      SCOPED_TRACE(t.tags[0].second);
      const int fd = open(path.c_str(), O_RDWR);
      ASSERT_GE(fd, 0);
      std::string error;
      EXPECT_TRUE(qhost::WriteOutputTags(fd, format, t, &error)) << error;
      close(fd);
      const tAudio after = tooltest::DecodeAudio(path);
      ASSERT_EQ(after.channels.size(), before.channels.size());
      EXPECT_EQ(after.Frames(), before.Frames());
      EXPECT_TRUE(after.channels == before.channels);
      const auto got = tooltest::ReadTags(path);
      EXPECT_EQ(got.Get("title"), t.tags[0].second);
      EXPECT_EQ(got.Get("album_artist"), t.cover.data.empty() ? "(none)" : "Various");
      EXPECT_EQ(got.cover.size(), t.cover.data.size());
      EXPECT_TRUE(got.cover == t.cover.data);
      EXPECT_EQ(got.coverMime, t.cover.data.empty() ? "" : "image/png");
    }
  }
}

TEST(TagWriters, OggChecksumAndBase64) {
  EXPECT_EQ(qhost::OggCrc("123456789"), 0x89A1897Fu);
  for (const auto& [in, out] : {std::pair<const char*, const char*>{"", ""},
                                {"f", "Zg=="},
                                {"fo", "Zm8="},
                                {"foo", "Zm9v"},
                                {"foob", "Zm9vYg=="},
                                {"\xff\xfe", "//4="}})
    EXPECT_EQ(qhost::Base64(in), out);
}

}  // namespace
