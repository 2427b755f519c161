/*
 * Builds a complete ID3v2.4 tag in memory and measures one that is already there. Frames are
 * collected first because the tag header in front of them holds their total size. A key with a
 * text frame of its own uses it, "comment" becomes COMM, and the rest go into TXXX with the key as
 * description.
 */
#include "renderer/lib/tags_id3.h"

#include <cstdint>

#include "renderer/lib/tags_bytes.h"

namespace qhost {

namespace {

constexpr char kUtf8 = 3;        // ID3v2.4 text encoding byte
constexpr char kFrontCover = 3;  // APIC picture type

// Generic key -> text frame.
constexpr const char* kTextFrames[][2] = {
    {"title", "TIT2"},    {"artist", "TPE1"},    {"album", "TALB"},    {"album_artist", "TPE2"}, {"track", "TRCK"},
    {"disc", "TPOS"},     {"date", "TDRC"},      {"genre", "TCON"},    {"composer", "TCOM"},     {"copyright", "TCOP"},
    {"lyricist", "TEXT"}, {"publisher", "TPUB"}, {"language", "TLAN"}, {"encoded_by", "TENC"},   {"performer", "TPE3"},
};

// Seven bits go in each byte with the top bit clear, so that no size byte can look like an MPEG
// sync. 300 is 2 * 128 + 44 and becomes 00 00 02 2C.
void PutSyncsafe(std::string* out, uint64_t value) {
  PutBe(out, ((value >> 21) & 0x7f) << 24 | ((value >> 14) & 0x7f) << 16 | ((value >> 7) & 0x7f) << 8 | (value & 0x7f),
        4);
}

uint64_t GetSyncsafe(const std::string& in, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 7) | (static_cast<unsigned char>(in[at + i]) & 0x7f);
  return v;
}

void PutFrame(std::string* out, const char* id, const std::string& body) {
  out->append(id, 4);
  PutSyncsafe(out, body.size());
  out->append(2, '\0');  // no flags
  out->append(body);
}

}  // namespace

std::string Id3v2Tag(const tOutputTags& tags) {
  std::string frames;
  for (const auto& [key, value] : tags.tags) {
    const char* id = nullptr;
    for (const auto& f : kTextFrames)
      if (key == f[0]) id = f[1];
    if (id) {
      PutFrame(&frames, id, kUtf8 + value);
    } else if (key == "comment") {
      // COMM needs a three-letter language, then a description, here empty and ended by the zero
      // byte.
      PutFrame(&frames, "COMM", std::string(1, kUtf8) + "eng" + '\0' + value);
    } else {
      PutFrame(&frames, "TXXX", kUtf8 + key + '\0' + value);
    }
  }
  if (!tags.cover.data.empty()) {
    std::string body(1, kUtf8);
    body += CoverMime(tags.cover) + '\0';
    body += kFrontCover;
    body += tags.cover.description + '\0';
    body += tags.cover.data;
    PutFrame(&frames, "APIC", body);
  }
  std::string tag = "ID3";
  tag += '\4';
  tag += '\0';  // revision
  tag += '\0';  // no flags
  PutSyncsafe(&tag, frames.size());
  return tag + frames;
}

uint64_t Id3v2TagSize(const std::string& header) {
  if (header.size() < 10 || header.compare(0, 3, "ID3") != 0) return 0;
  const bool footer = (static_cast<unsigned char>(header[5]) & 0x10) != 0;
  // The stored size leaves out header and footer, so a stored 300 with a footer gives 320.
  return 10 + GetSyncsafe(header, 6) + (footer ? 10 : 0);
}

}  // namespace qhost
