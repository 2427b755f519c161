// What the reader gives of an input's tags: every one, by FFmpeg's generic names, in file
// order, and the cover picture's bytes, type and description.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/damaged_audio.h"
#include "support/tool_runner.h"
#include "renderer/lib/media_file.h"
#include "renderer/lib/output_tags.h"
#include "renderer/lib/sound_file.h"

namespace {

using tTags = std::vector<std::pair<std::string, std::string>>;

// Four bytes, highest first. Sync-safe form puts 7 bits in each, leaving the top bit clear, and so
// holds 28 bits: 300 becomes 00 00 02 2C, against 00 00 01 2C in plain form.
std::string BigEndian(uint32_t v, bool syncSafe) {
  std::string s;
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(syncSafe ? (v >> (7 * i)) & 0x7F : (v >> (8 * i)) & 0xFF));
  return s;
}

// The size counts the body alone, without the ten bytes of id, size and flags. ID3v2.3 stores it
// in plain form, unlike the size of the whole tag.
std::string Id3Frame(const std::string& id, const std::string& body) {
  return id + BigEndian(static_cast<uint32_t>(body.size()), false) + std::string(2, '\0') + body;
}

std::string Text(const std::string& s) { return std::string(1, '\0') + s; }  // ISO-8859-1

qhost::tMediaInfo InfoOf(const std::string& path) {
  qhost::tMediaReader reader;
  std::string error;
  EXPECT_TRUE(reader.Open(path, &error)) << error;
  return reader.Info();
}

TEST(MediaTags, EveryTagAndTheCoverOfAnMp3) {
  tooltest::tTempDir dir;
  tooltest::WriteAudio(dir / "plain.mp3", tooltest::MakeSignal(tooltest::kFormatMp3, 44100, 2, 4410, 0.3f));
  // The explicit length of 21 keeps the zero bytes, at which a plain literal would end.
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 21) + "ours";
  // The picture body holds the encoding byte, the zero-terminated type, the picture kind and the
  // zero-terminated description: 1 + 10 + 1 + 11 = 23 bytes. Its literal is split after \x03
  // because the F of "Front" would otherwise be read as another hex digit.
  const std::string frames = Id3Frame("TIT2", Text("Song")) + Id3Frame("TPE1", Text("Singer")) +
                             Id3Frame("TALB", Text("Record")) + Id3Frame("TPE2", Text("Band")) +
                             Id3Frame("TRCK", Text("3/12")) + Id3Frame("TPOS", Text("1/2")) +
                             Id3Frame("TCON", Text("Folk")) + Id3Frame("TCOM", Text("Writer")) +
                             Id3Frame("APIC", std::string("\0image/png\0\x03"
                                                          "Front side\0",
                                                          23) +
                                                  png);
  // The tag's size is sync-safe and leaves out this ten-byte header; a wrong size would make a
  // reader look for the audio in the wrong place.
  const std::string tag =
      "ID3" + std::string("\x03\0\0", 3) + BigEndian(static_cast<uint32_t>(frames.size()), true) + frames;
  tooltest::WriteBytes(dir / "tagged.mp3", tag + tooltest::ReadBytes(dir / "plain.mp3"));

  const qhost::tMediaInfo info = InfoOf(dir / "tagged.mp3");
  EXPECT_EQ(info.title, "Song");
  EXPECT_EQ(info.artist, "Singer");
  const tTags expected = {{"title", "Song"}, {"artist", "Singer"}, {"album", "Record"}, {"album_artist", "Band"},
                          {"track", "3/12"}, {"disc", "1/2"},      {"genre", "Folk"},   {"composer", "Writer"}};
  // Filtering is by key alone, so a second title with another value would be kept and fail the
  // comparison, which also checks the order.
  tTags ours;  // what the encoder adds besides ours is not asked about
  for (const auto& t : info.tags)
    for (const auto& e : expected)
      if (t.first == e.first) ours.push_back(t);
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(info.cover.mime, "image/png");
  EXPECT_EQ(info.cover.description, "Front side");
  EXPECT_EQ(info.cover.data, png);

  const qhost::tMediaInfo plain = InfoOf(dir / "plain.mp3");
  EXPECT_TRUE(plain.cover.data.empty());
  EXPECT_EQ(plain.title, "");
}

// Ogg keeps its tags on the stream, not the file: they are read all the same.
TEST(MediaTags, StreamTagsOfAnOggFile) {
  tooltest::tTempDir dir;
  qhost::tSoundFileWriter writer;
  std::string error;
  ASSERT_TRUE(writer.OpenPath(dir / "a.ogg", {0x200060, 2, 44100}, &error)) << error;  // Ogg Vorbis
  const tooltest::tAudio a = tooltest::MakeSignal(0, 44100, 2, 4410, 0.3f);
  std::vector<float> interleaved;
  // One sample per channel for each frame: 4410 stereo frames give 8820 floats, while Write is
  // told the number of frames.
  for (size_t i = 0; i < a.Frames(); ++i)
    for (const auto& c : a.channels) interleaved.push_back(c[i]);
  // The file must be written and closed before it is opened again below for tagging.
  ASSERT_TRUE(writer.Write(interleaved.data(), static_cast<int64_t>(a.Frames()), &error) && writer.Close(&error))
      << error;
  const int fd = open((dir / "a.ogg").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  qhost::tOutputTags tags;
  tags.tags = {{"title", "Song"}, {"artist", "Singer"}};
  EXPECT_TRUE(qhost::WriteOutputTags(fd, 0x200060, tags, &error)) << error;
  close(fd);
  const qhost::tMediaInfo info = InfoOf(dir / "a.ogg");
  EXPECT_EQ(info.title, "Song");
  EXPECT_EQ(info.artist, "Singer");
  // Counts matching pairs whatever their order and passes over other tags; a repeated title or
  // artist would bring the count to 3 and fail.
  int found = 0;
  for (const auto& [key, value] : info.tags)
    found += (key == "title" && value == "Song") + (key == "artist" && value == "Singer");
  EXPECT_EQ(found, 2);
}

}  // namespace
