#include "renderer/lib/output_tags.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "renderer/lib/tags_bytes.h"
#include "renderer/lib/tags_flac.h"
#include "renderer/lib/tags_id3.h"
#include "renderer/lib/tags_ogg.h"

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

bool Dropped(const std::string& key, const std::string& value) {
  if (key == "language" && value == "und") return true;  // a stream's language, undetermined
  for (const char* k : kDropped)
    if (key == k) return true;
  for (const char* p : kDroppedPrefixes)
    if (key.rfind(p, 0) == 0) return true;
  return false;
}

std::string Failure() { return std::string("cannot write output: ") + std::strerror(errno); }

// `length` bytes at `offset` into *bytes; false at an error or the end of the file.
bool ReadAt(int fd, off_t offset, size_t length, std::string* bytes, std::string* error) {
  bytes->resize(length);
  for (size_t at = 0; at < length;) {
    const ssize_t n = pread(fd, bytes->data() + at, length - at, offset + static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? Failure() : "cannot write output: it ended early";
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAt(int fd, const std::string& bytes, off_t offset, std::string* error) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = pwrite(fd, bytes.data() + at, bytes.size() - at, offset + static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Failure();
      return false;
    }
    at += static_cast<size_t>(n);
  }
  return true;
}

bool FileSize(int fd, off_t* size, std::string* error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *error = Failure();
    return false;
  }
  *size = st.st_size;
  return true;
}

// The file's bytes from `at` to `length` replaced by `with`, what follows moved in blocks
// (from the end when it moves back, so that nothing is overwritten before it is read).
bool ReplaceRange(int fd, off_t at, off_t length, const std::string& with, std::string* error) {
  constexpr off_t kBlock = 1 << 20;
  off_t size = 0;
  if (!FileSize(fd, &size, error)) return false;
  const off_t from = at + length, to = at + static_cast<off_t>(with.size()), tail = size - from;
  std::string block;
  for (off_t done = 0; to != from && done < tail;) {
    const off_t n = std::min(kBlock, tail - done);
    const off_t offset = to > from ? tail - done - n : done;
    if (!ReadAt(fd, from + offset, static_cast<size_t>(n), &block, error) || !WriteAt(fd, block, to + offset, error))
      return false;
    done += n;
  }
  if (!WriteAt(fd, with, at, error)) return false;
  if (to < from && ftruncate(fd, to + tail) != 0) {
    *error = Failure();
    return false;
  }
  return true;
}

// Where an MP3's audio begins, after the ID3v2 tags at its front.
off_t Mp3AudioStart(int fd, off_t size) {
  std::string header, ignored;
  off_t at = 0;
  while (at + 10 <= size && ReadAt(fd, at, 10, &header, &ignored)) {
    const uint64_t tag = Id3v2TagSize(header);
    if (tag == 0 || tag > static_cast<uint64_t>(size - at)) break;
    at += static_cast<off_t>(tag);
  }
  return at;
}

// Where a FLAC file's audio begins (after its last metadata block); 0 when it is not FLAC
// or its blocks run past the end.
off_t FlacAudioStart(int fd, off_t size) {
  std::string head;
  std::string ignored;
  if (size < 8 || !ReadAt(fd, 0, 4, &head, &ignored) || head != "fLaC") return 0;
  for (off_t at = 4; at + 4 <= size;) {
    if (!ReadAt(fd, at, 4, &head, &ignored)) return 0;
    at += 4 + static_cast<off_t>(GetBe(head, 1, 3));
    if (static_cast<unsigned char>(head[0]) & 0x80) return at <= size ? at : 0;
  }
  return 0;
}

// Appends `body` as a chunk named `id` to a RIFF (little-endian sizes) or AIFF (big-endian)
// file and updates the size in its header.
bool AppendChunk(int fd, const char* id, const std::string& body, bool bigEndian, std::string* error) {
  std::string header;
  off_t size = 0;
  if (!FileSize(fd, &size, error) || !ReadAt(fd, 0, 12, &header, error)) return false;
  if (header.compare(0, 4, bigEndian ? "FORM" : "RIFF") != 0) return true;  // RF64: left without the chunk
  std::string chunk;
  if (size % 2) chunk += '\0';  // chunks start at even offsets
  chunk.append(id, 4);
  if (bigEndian)
    PutBe(&chunk, body.size(), 4);
  else
    PutLe(&chunk, body.size(), 4);
  chunk += body;
  if (body.size() % 2) chunk += '\0';
  const uint64_t total = static_cast<uint64_t>(size) + chunk.size() - 8;
  if (total > 0xffffffffu) return true;  // no room in a 32-bit size
  std::string field;
  if (bigEndian)
    PutBe(&field, total, 4);
  else
    PutLe(&field, total, 4);
  return WriteAt(fd, chunk, size, error) && WriteAt(fd, field, 4, error);
}

}  // namespace

std::string TagValue(const tTagList& tags, const std::string& key) {
  for (const auto& [k, v] : tags)
    if (k == key) return v;
  return "";
}

std::string CoverMime(const tCoverPicture& cover) {
  if (!cover.mime.empty()) return cover.mime;
  const std::string& d = cover.data;
  if (d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
  if (d.compare(0, 3, "\xff\xd8\xff") == 0) return "image/jpeg";
  if (d.compare(0, 4, "GIF8") == 0) return "image/gif";
  if (d.size() >= 12 && d.compare(0, 4, "RIFF") == 0 && d.compare(8, 4, "WEBP") == 0) return "image/webp";
  return "image/";
}

tOutputTags StemTags(const tMediaInfo& input, const std::string& inputPath, bool isolate) {
  tOutputTags out;
  out.cover = input.cover;
  for (const auto& [key, value] : input.tags)
    if (!Dropped(key, value) && !value.empty() && TagValue(out.tags, key).empty()) out.tags.emplace_back(key, value);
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
  off_t size = 0;
  if (!FileSize(fd, &size, error)) return false;
  if (container == SF_FORMAT_MPEG) return ReplaceRange(fd, 0, Mp3AudioStart(fd, size), Id3v2Tag(tags), error);
  // FLAC has only its metadata read and rewritten; Ogg is read whole, as every page after
  // the headers is renumbered.
  const off_t audio = container == SF_FORMAT_FLAC ? FlacAudioStart(fd, size) : size;
  std::string bytes, why;
  if (!ReadAt(fd, 0, static_cast<size_t>(audio), &bytes, error)) return false;
  if (!(container == SF_FORMAT_FLAC ? RewriteFlacTags(&bytes, tags, &why) : RewriteOggTags(&bytes, tags, &why))) {
    *error = "cannot write output: tags not written, " + why;
    return false;
  }
  return ReplaceRange(fd, 0, audio, bytes, error);
}

}  // namespace qhost
