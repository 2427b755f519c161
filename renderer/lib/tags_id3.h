// ID3v2.4 tags made from a tag list and a cover, for the front of an MP3 (in place of
// the tag libsndfile put there) and the id3 chunks of WAV and AIFF (see output_tags.h).
#pragma once

#include <cstdint>
#include <string>

#include "renderer/lib/output_tags.h"

namespace qhost {

// A whole ID3v2.4 tag, UTF-8 text: TIT2, TPE1, TALB, TPE2, TRCK, TPOS, TDRC, TCON, TCOM,
// COMM and TXXX (under the key) for any other tag, and APIC (front cover) for the cover.
std::string Id3v2Tag(const tOutputTags& tags);

// The whole size of the ID3v2 tag whose 10-byte header `header` is (footer included);
// 0 when `header` is none.
uint64_t Id3v2TagSize(const std::string& header);

}  // namespace qhost
