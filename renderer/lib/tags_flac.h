// FLAC metadata: the Vorbis comment and picture blocks made from a tag list and a
// cover, and a FLAC file's metadata blocks rewritten to hold them (see output_tags.h).
// The Ogg writer (tags_ogg.h) uses the same comment and picture bodies.
#pragma once

#include <string>

#include "renderer/lib/output_tags.h"

namespace qhost {

// The Vorbis comment field name of a generic key: TITLE, ARTIST, ALBUM, ALBUMARTIST,
// TRACKNUMBER, DISCNUMBER, DATE, GENRE, ... (other keys in upper case).
std::string VorbisFieldName(const std::string& key);

// A Vorbis comment (vendor string, then "NAME=value" for every tag), without the
// Ogg Vorbis packet's type, signature and framing bit.
std::string VorbisCommentBody(const std::string& vendor, const tTagList& tags);

// A FLAC PICTURE block's body for the cover as the front cover (type 3).
std::string FlacPictureBody(const tCoverPicture& cover);

// `flac` (a whole file) with its VORBIS_COMMENT, PICTURE and PADDING blocks replaced by
// one VORBIS_COMMENT with `tags` (keeping the old vendor string) and a PICTURE block
// for the cover, if any (left out if larger than a block holds). False with *why
// when the file is not FLAC or its blocks run past its end.
bool RewriteFlacTags(std::string* flac, const tOutputTags& tags, std::string* why);

}  // namespace qhost
