// Ogg Vorbis and Ogg Opus tags: the comment header packet made anew from a tag list
// and a cover (METADATA_BLOCK_PICTURE, a base64 FLAC picture block), the header
// packets after the first paginated again, and every later page renumbered with its
// checksum recomputed (see output_tags.h). One logical stream, as libsndfile writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "renderer/lib/output_tags.h"

namespace qhost {

// The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, not reflected, starting at 0).
uint32_t OggCrc(std::string_view bytes);

std::string Base64(const std::string& bytes);

// `ogg` (a whole file) with its comment header replacing by one with `tags` (keeping
// the old vendor string). False with *why when it is neither Vorbis nor Opus, or its
// pages are not laid out as an encoder writes them.
bool RewriteOggTags(std::string* ogg, const tOutputTags& tags, std::string* why);

}  // namespace qhost
