/*
 * Builds the tag list for a separated stem from the input's tags and writes it into a complete
 * audio file through an open descriptor. StemTags filters and retitles the tags; WriteOutputTags
 * then picks a method by container. WAV and AIFF get an ID3v2 tag appended as a chunk in place,
 * while MPEG, FLAC and Ogg files are read whole, changed in memory and written back. Reads and
 * writes carry explicit offsets, so the descriptor's own position plays no part, but it must be
 * open for both.
 */
#include "tools/hostlib/output_tags.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/hostlib/tags_bytes.h"
#include "tools/hostlib/tags_flac.h"
#include "tools/hostlib/tags_id3.h"
#include "tools/hostlib/tags_ogg.h"

namespace qhost {

namespace {

// Tags about the input's encoding or container rather than the song.
constexpr const char* kDropped[] = {"encoder",       "major_brand",
                                    "minor_version", "compatible_brands",
                                    "handler_name",  "vendor_id",
                                    "itunsmpb",      "itunnorm",
                                    "tlen",          "duration",
                                    "creation_time", "metadata_block_picture",
                                    "coverart",      "waveformatextensible_channel_mask"};
constexpr const char* kDroppedPrefixes[] = {"replaygain_", "r128_", "id3v2_priv"};

// Case matters, which suits FFmpeg's lower-case generic keys. A prefix has to stand at the very
// start: "replaygain_track_gain" is dropped, "my_replaygain_x" is kept.
bool Dropped(const std::string& key) {
  for (const char* k : kDropped)
    if (key == k) return true;
  for (const char* p : kDroppedPrefixes)
    if (key.rfind(p, 0) == 0) return true;
  return false;
}

bool ReadAll(int fd, std::string* bytes, std::string* error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *error = std::string("cannot write output: ") + std::strerror(errno);
    return false;
  }
  bytes->resize(static_cast<size_t>(st.st_size));
  for (size_t at = 0; at < bytes->size();) {
    const ssize_t n = pread(fd, bytes->data() + at, bytes->size() - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes before the size fstat gave means the file became shorter meanwhile; without
    // counting that as a failure the loop would not end.
    if (n <= 0) {
      *error = std::string("cannot write output: ") + (n < 0 ? std::strerror(errno) : "it ended early");
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAt(int fd, const std::string& bytes, off_t offset, std::string* error) {
  for (size_t at = 0; at < bytes.size();) {
    // pwrite may take fewer bytes than asked, so each pass goes on from the last byte written.
    const ssize_t n = pwrite(fd, bytes.data() + at, bytes.size() - at, offset + static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = std::string("cannot write output: ") + std::strerror(errno);
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes, std::string* error) {
  if (!WriteAt(fd, bytes, 0, error)) return false;
  // The new contents can be shorter than the old; without this cut the old file's tail would stay
  // behind them.
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    *error = std::string("cannot write output: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Appends `body` as a chunk named `id` to a RIFF (little-endian sizes) or AIFF (big-endian)
// file and updates the size in its header.
bool AppendChunk(int fd, const char* id, const std::string& body, bool bigEndian, std::string* error) {
  std::string header(12, '\0');
  struct stat st {};
  if (fstat(fd, &st) != 0 || pread(fd, header.data(), 12, 0) != 12) {
    *error = std::string("cannot write output: ") + std::strerror(errno);
    return false;
  }
  if (header.compare(0, 4, bigEndian ? "FORM" : "RIFF") != 0) return true;  // RF64: left without the chunk
  std::string chunk;
  if (st.st_size % 2) chunk += '\0';  // chunks start at even offsets
  chunk.append(id, 4);
  if (bigEndian)
    PutBe(&chunk, body.size(), 4);
  else
    PutLe(&chunk, body.size(), 4);
  chunk += body;
  if (body.size() % 2) chunk += '\0';
  // The header's size leaves out its own first 8 bytes. A 1001-byte file with a 10-byte body gets
  // a 19-byte chunk (1 pad, 4 id, 4 size, 10 body), so the field becomes 1001 + 19 - 8 = 1012.
  const uint64_t size = static_cast<uint64_t>(st.st_size) + chunk.size() - 8;
  if (size > 0xffffffffu) return true;  // no room in a 32-bit size
  std::string field;
  if (bigEndian)
    PutBe(&field, size, 4);
  else
    PutLe(&field, size, 4);
  // The chunk goes in before the size field at offset 4, so if appending fails the header still
  // describes the old length.
  return WriteAt(fd, chunk, st.st_size, error) && WriteAt(fd, field, 4, error);
}

}  // namespace

// The first match wins; a missing key and an empty value look the same to the caller.
std::string TagValue(const tTagList& tags, const std::string& key) {
  for (const auto& [k, v] : tags)
    if (k == key) return v;
  return "";
}

std::string CoverMime(const tCoverPicture& cover) {
  if (!cover.mime.empty()) return cover.mime;
  const std::string& d = cover.data;
  // compare stops at the end of the data, so empty or short data fails to match rather than
  // reading past it.
  if (d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  if (d.compare(0, 3, "\xff\xd8\xff") == 0) return "image/jpeg";
  if (d.compare(0, 4, "GIF8") == 0) return "image/gif";
  // The size test must come first: compare throws when its start offset lies beyond the end, as 8
  // does for 5 bytes.
  if (d.size() >= 12 && d.compare(0, 4, "RIFF") == 0 && d.compare(8, 4, "WEBP") == 0) return "image/webp";
  return "image/";
}

tOutputTags StemTags(const tMediaInfo& input, const std::string& inputPath, bool isolate) {
  tOutputTags out;
  out.cover = input.cover;
  // The first non-empty value of a key is kept. As the container's tags precede the stream's, the
  // container's artist beats the stream's.
  for (const auto& [key, value] : input.tags)
    if (!Dropped(key) && !value.empty() && TagValue(out.tags, key).empty()) out.tags.emplace_back(key, value);
  // The title falls back from the kept tags to input.title, then to the file name without folder
  // and extension: "/a/song.mp3" with no title gives "song (Vocals)" when isolating.
  std::string title = TagValue(out.tags, "title");
  if (title.empty()) title = input.title;
  if (title.empty()) title = std::filesystem::path(inputPath).stem().string();
  title += isolate ? " (Vocals)" : " (Instrumental)";
  const auto at = std::find_if(out.tags.begin(), out.tags.end(), [](const auto& t) { return t.first == "title"; });
  if (at != out.tags.end())
    at->second = title;
  else
    out.tags.insert(out.tags.begin(), {"title", title});
  return out;
}

bool WriteOutputTags(int fd, int format, const tOutputTags& tags, std::string* error) {
  const int container = format & SF_FORMAT_TYPEMASK;
  if (container == SF_FORMAT_WAV) return AppendChunk(fd, "id3 ", Id3v2Tag(tags), false, error);
  if (container == SF_FORMAT_AIFF) return AppendChunk(fd, "ID3 ", Id3v2Tag(tags), true, error);
  if (container != SF_FORMAT_MPEG && container != SF_FORMAT_FLAC && container != SF_FORMAT_OGG) return true;
  std::string bytes;
  if (!ReadAll(fd, &bytes, error)) return false;
  std::string why;
  // These change the copy in memory, so a failure here returns with the file itself untouched.
  const bool made = container == SF_FORMAT_MPEG   ? ReplaceId3v2Tag(&bytes, Id3v2Tag(tags), &why)
                    : container == SF_FORMAT_FLAC ? RewriteFlacTags(&bytes, tags, &why)
                                                  : RewriteOggTags(&bytes, tags, &why);
  if (!made) {
    *error = "cannot write output: tags not written, " + why;
    return false;
  }
  return WriteAll(fd, bytes, error);
}

}  // namespace qhost
