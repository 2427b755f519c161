/*
 * Replaces the comment header of a Vorbis or Opus stream inside a whole Ogg file held in memory.
 * The header packets are first put together from the segments of the leading pages, then the
 * second one is rebuilt and everything after the first page is paginated anew. The audio pages
 * follow with their packet data untouched; only their number and checksum change, and only when
 * the count of header pages did. The result is built apart, so a failure leaves the input as it
 * was.
 */
#include "renderer/lib/tags_ogg.h"

#include <algorithm>
#include <array>
#include <vector>

#include "renderer/lib/tags_bytes.h"
#include "renderer/lib/tags_flac.h"

namespace qhost {

namespace {

constexpr size_t kPageHeader = 27;  // before the segment table
constexpr uint8_t kContinued = 1;   // header type: the page begins inside a packet
constexpr uint64_t kNoGranule = ~0ull;

struct tPage {
  size_t at = 0, size = 0;  // in the file
  uint8_t type = 0;
  uint32_t serial = 0, sequence = 0;
  std::vector<uint8_t> lacing;
  size_t body = 0;  // where the data begins
};

// The page at `at`, or false.
bool ReadPage(const std::string& in, size_t at, tPage* page) {
  // Callers keep `at` within the string, so the subtraction can't wrap; at the very end it gives 0
  // and the page is refused.
  if (in.size() - at < kPageHeader || in.compare(at, 4, "OggS") != 0 || in[at + 4] != 0) return false;
  page->at = at;
  page->type = static_cast<uint8_t>(in[at + 5]);
  page->serial = static_cast<uint32_t>(GetLe(in, at + 14, 4));
  page->sequence = static_cast<uint32_t>(GetLe(in, at + 18, 4));
  const size_t segments = static_cast<unsigned char>(in[at + 26]);
  if (in.size() - at - kPageHeader < segments) return false;
  page->lacing.assign(in.begin() + static_cast<std::ptrdiff_t>(at + kPageHeader),
                      in.begin() + static_cast<std::ptrdiff_t>(at + kPageHeader + segments));
  size_t data = 0;
  // Each lacing value is the length of one segment, so their sum is the size of the page's data.
  for (uint8_t l : page->lacing) data += l;
  page->body = at + kPageHeader + segments;
  if (in.size() - page->body < data) return false;
  page->size = kPageHeader + segments + data;
  return true;
}

// The checksum of the page of `size` bytes at `at` in *bytes, set.
void SetCrc(std::string* bytes, size_t at, size_t size) {
  // The checksum is defined over the page with its own field at zero, so the field is cleared
  // first.
  SetLe(bytes, at + 22, 0, 4);
  SetLe(bytes, at + 22, OggCrc(std::string_view(*bytes).substr(at, size)), 4);
}

// Pages for `packets`, one after another, numbered from `sequence`; granule 0 on a page
// where a packet ends, "none" on one where none does.
std::string Paginate(const std::vector<std::string>& packets, uint32_t serial, uint32_t* sequence) {
  std::string out;
  for (const std::string& packet : packets) {
    size_t at = 0;
    bool first = true;
    for (bool ends = false; !ends;) {
      std::string lacing, data;
      bool endsHere = false;
      while (lacing.size() < 255 && !endsHere) {
        // A value below 255 ends a packet, so a packet of 510 bytes is laced 255, 255, 0. One of
        // 65025 bytes fills a page with 255 full segments and needs a second, continued page with
        // a single 0.
        const size_t n = std::min<size_t>(255, packet.size() - at);
        lacing.push_back(static_cast<char>(n));
        data.append(packet, at, n);
        at += n;
        endsHere = n < 255;
      }
      ends = endsHere;
      std::string page = "OggS";
      page += '\0';
      page += static_cast<char>(first ? 0 : kContinued);
      PutLe(&page, ends ? 0 : kNoGranule, 8);
      PutLe(&page, serial, 4);
      PutLe(&page, (*sequence)++, 4);
      PutLe(&page, 0, 4);
      page += static_cast<char>(lacing.size());
      page += lacing + data;
      SetCrc(&page, 0, page.size());
      out += page;
      first = false;
    }
  }
  return out;
}

}  // namespace

uint32_t OggCrc(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (unsigned char c : bytes) crc = (crc << 8) ^ table[((crc >> 24) ^ c) & 0xff];
  return crc;
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n input bytes give n + 1 digits and '=' for the rest: the single byte 0x41 becomes v =
    // 0x410000 and "QQ==".
    for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3f] : '=';
  }
  return out;
}

bool RewriteOggTags(std::string* ogg, const tOutputTags& tags, std::string* why) {
  auto fail = [&](const char* reason) {
    *why = reason;
    return false;
  };
  // The header packets: Vorbis has three (identification, comment, setup), Opus two.
  std::vector<std::string> packets(1);
  size_t needed = 0;
  size_t at = 0;
  tPage page;
  uint32_t serial = 0;
  uint32_t pagesRead = 0;
  std::string firstPage;
  // The last entry of packets is the one being filled, so the headers are complete once the size
  // exceeds needed.
  while (needed == 0 || packets.size() <= needed) {
    if (!ReadPage(*ogg, at, &page)) return fail("its Ogg pages are damaged");
    if (pagesRead == 0) serial = page.serial;
    if (page.serial != serial) return fail("it holds more than one Ogg stream");
    size_t data = page.body;
    for (uint8_t l : page.lacing) {
      // Audio must start on a page of its own, because whole pages are copied from there on and a
      // segment after the last header packet would be lost.
      if (needed && packets.size() > needed) return fail("its last header page holds audio too");
      packets.back().append(*ogg, data, l);
      data += l;
      if (l < 255) {
        if (packets.size() == 1) {
          const std::string& id = packets[0];
          needed = id.compare(0, 7, "\x01vorbis") == 0 ? 3 : id.compare(0, 8, "OpusHead") == 0 ? 2 : 0;
          if (!needed) return fail("it is neither Vorbis nor Opus");
        }
        packets.emplace_back();
      }
    }
    if (pagesRead == 0) {
      // The first page is kept byte for byte, so it has to hold the identification packet and
      // nothing else.
      if (packets.size() != 2 || !packets[1].empty()) return fail("its first page holds more than one packet");
      firstPage = ogg->substr(page.at, page.size);
    }
    ++pagesRead;
    at = page.at + page.size;
  }
  if (!packets.back().empty()) return fail("its last header page holds audio too");
  packets.pop_back();

  const bool vorbis = needed == 3;
  const std::string prefix = vorbis ? std::string("\x03vorbis") : std::string("OpusTags");
  std::string& comment = packets[1];
  if (comment.compare(0, prefix.size(), prefix) != 0 || comment.size() < prefix.size() + 4)
    return fail("its comment header is damaged");
  const size_t vendorSize = GetLe(comment, prefix.size(), 4);
  // The size check above keeps this subtraction from wrapping.
  if (vendorSize > comment.size() - prefix.size() - 4) return fail("its comment header is damaged");
  const std::string vendor = comment.substr(prefix.size() + 4, vendorSize);

  tTagList fields = tags.tags;
  if (!tags.cover.data.empty()) fields.emplace_back("metadata_block_picture", Base64(FlacPictureBody(tags.cover)));
  // Vorbis ends the packet with a framing bit, Opus does not.
  comment = prefix + VorbisCommentBody(vendor, fields) + (vorbis ? "\x01" : "");

  // The kept first page is number 0.
  uint32_t sequence = 1;
  const std::vector<std::string> later(packets.begin() + 1, packets.end());
  std::string out = firstPage + Paginate(later, serial, &sequence);
  // The audio pages, renumbered after the new header pages.
  const int64_t shift = static_cast<int64_t>(sequence) - static_cast<int64_t>(pagesRead);
  const size_t audio = out.size();
  out.append(*ogg, at, std::string::npos);
  for (size_t p = audio; p < out.size();) {
    if (!ReadPage(out, p, &page)) return fail("its Ogg pages are damaged");
    if (shift != 0) {
      // If two header pages were read and four are written, sequence ends at 4, shift is 2, and
      // audio page 2 becomes 4.
      SetLe(&out, p + 18, static_cast<uint32_t>(page.sequence + shift), 4);
      SetCrc(&out, p, page.size);
    }
    p += page.size;
  }
  *ogg = std::move(out);
  return true;
}

}  // namespace qhost
