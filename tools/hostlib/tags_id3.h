// ID3v2.4 tags: made from a tag list and a cover, and put at the front of an MP3 in
// place of the tag it has (see output_tags.h).
#pragma once

#include <string>

#include "tools/hostlib/output_tags.h"

namespace qhost {

// A whole ID3v2.4 tag, UTF-8 text: TIT2, TPE1, TALB, TPE2, TRCK, TPOS, TDRC, TCON, TCOM,
// COMM and TXXX (under the key) for any other tag, and APIC (front cover) for the cover.
std::string Id3v2Tag(const tOutputTags& tags);

// `mp3` (a whole file) with its leading ID3v2 tag, if any, replaced by `tag`, and a
// trailing ID3v1 tag removed (it would hold the old, cut-short title). False with
// *why when the file ends inside the tag it starts with.
bool ReplaceId3v2Tag(std::string* mp3, const std::string& tag, std::string* why);

}  // namespace qhost
