/*
 * Builds Vorbis comment and picture bodies and swaps them into a whole FLAC file held in memory.
 * The rewrite walks the metadata blocks once, copies those it keeps, remembers the old vendor
 * string, then puts the new blocks after them and the audio after those. The input string is
 * replaced only at the very end, so a failure leaves it as it was.
 */
#include "renderer/lib/tags_flac.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "renderer/lib/tags_bytes.h"

namespace qhost {

namespace {

enum : int { kStreamInfo = 0, kPadding = 1, kVorbisComment = 4, kPicture = 6 };
// A block's length field has 24 bits, so a body can hold at most 16777215 bytes.
constexpr uint64_t kMaxBlock = (1u << 24) - 1;
constexpr uint32_t kFrontCover = 3;

constexpr const char* kFieldNames[][2] = {
    {"album_artist", "ALBUMARTIST"}, {"track", "TRACKNUMBER"}, {"disc", "DISCNUMBER"}};

void PutBlock(std::string* out, int type, const std::string& body) {
  // The "last" flag stays clear here; RewriteFlacTags sets it once it knows which block ends the
  // list.
  out->push_back(static_cast<char>(type));
  PutBe(out, body.size(), 3);
  out->append(body);
}

}  // namespace

std::string VorbisFieldName(const std::string& key) {
  for (const auto& f : kFieldNames)
    if (key == f[0]) return f[1];
  std::string name;
  for (unsigned char c : key)  // a field name is printable ASCII without '='
    if (c >= 0x20 && c <= 0x7d && c != '=') name.push_back(static_cast<char>(std::toupper(c)));
  return name;
}

std::string VorbisCommentBody(const std::string& vendor, const tTagList& tags) {
  std::string body;
  PutLe(&body, vendor.size(), 4);
  body += vendor;
  std::string fields;
  uint32_t count = 0;
  for (const auto& [key, value] : tags) {
    const std::string name = VorbisFieldName(key);
    // A key with no usable character is dropped before it is counted, since the count must match
    // the fields that follow.
    if (name.empty()) continue;
    // The length covers the '=' too: TITLE=Abc gives 5 + 1 + 3 = 9.
    PutLe(&fields, name.size() + 1 + value.size(), 4);
    fields += name + "=" + value;
    ++count;
  }
  PutLe(&body, count, 4);
  return body + fields;
}

std::string FlacPictureBody(const tCoverPicture& cover) {
  std::string body;
  const std::string mime = CoverMime(cover);
  PutBe(&body, kFrontCover, 4);
  PutBe(&body, mime.size(), 4);
  body += mime;
  PutBe(&body, cover.description.size(), 4);
  body += cover.description;
  body.append(16, '\0');  // width, height, colour depth, palette size: unknown
  PutBe(&body, cover.data.size(), 4);
  return body + cover.data;
}

bool RewriteFlacTags(std::string* flac, const tOutputTags& tags, std::string* why) {
  if (flac->compare(0, 4, "fLaC") != 0) {
    *why = "it is not FLAC";
    return false;
  }
  std::string blocks;  // the blocks kept, each without its "last" flag
  std::string vendor;
  size_t at = 4;
  for (bool last = false; !last;) {
    if (flac->size() - at < 4) {
      *why = "its metadata runs past the end";
      return false;
    }
    const int head = static_cast<unsigned char>((*flac)[at]);
    last = (head & 0x80) != 0;
    const int type = head & 0x7f;
    const size_t length = GetBe(*flac, at + 1, 3);
    if (flac->size() - at - 4 < length) {
      *why = "its metadata runs past the end";
      return false;
    }
    if (type == kVorbisComment && length >= 4) {
      const size_t n = GetLe(*flac, at + 4, 4);
      // A vendor length that overruns the block is ignored.
      if (n <= length - 4) vendor = flac->substr(at + 8, n);
    } else if (type != kPicture && type != kPadding) {
      blocks.append(*flac, at, 4 + length);
      blocks[blocks.size() - 4 - length] = static_cast<char>(type);
    }
    at += 4 + length;
  }
  if (blocks.empty() || (static_cast<unsigned char>(blocks[0]) & 0x7f) != kStreamInfo) {
    *why = "it has no STREAMINFO first";
    return false;
  }
  std::string added;
  PutBlock(&added, kVorbisComment, VorbisCommentBody(vendor, tags.tags));
  size_t lastHead = blocks.size() + 0;
  if (!tags.cover.data.empty()) {
    const std::string picture = FlacPictureBody(tags.cover);
    if (picture.size() <= kMaxBlock) {
      lastHead += added.size();
      PutBlock(&added, kPicture, picture);
    }
  }
  std::string out = "fLaC" + blocks + added;
  // lastHead counts from the end of the "fLaC" marker. With only a 38-byte STREAMINFO block kept,
  // the comment's header is at 4 + 38 = 42, and a 60-byte comment block moves the flag to the
  // picture at 102.
  out[4 + lastHead] = static_cast<char>(out[4 + lastHead] | 0x80);
  out.append(*flac, at, std::string::npos);
  *flac = std::move(out);
  return true;
}

}  // namespace qhost
