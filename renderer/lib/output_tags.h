// The tags and the cover an output keeps from its input, written by our own small
// writers into the finished file, because libsndfile writes only a few text tags and
// no pictures:
// - MP3: an ID3v2.4 tag in place of the one at the front (LAME's Xing/Info frame and
//   the audio are left as they are; libsndfile, given no strings, adds no ID3v1 tag);
// - FLAC: one VORBIS_COMMENT block with every tag and a PICTURE block (front cover),
//   after STREAMINFO and any SEEKTABLE/APPLICATION/CUESHEET blocks;
// - Ogg Vorbis and Opus: the comment header with every tag and the cover as
//   METADATA_BLOCK_PICTURE, the header pages paginated anew and the later pages
//   renumbered;
// - WAV and AIFF: libsndfile's text chunks (tSoundFileWriter::SetTags) and, appended, an
//   "id3 " / "ID3 " chunk with every tag and the cover, as tag editors write both
//   (FFmpeg reads a WAV's LIST INFO chunk alone when it has one, and the cover).
// Tags that describe the input's encoding rather than the song (encoder, ReplayGain,
// gapless and container details) are not carried over: they would be wrong for the output.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "renderer/lib/media_file.h"

namespace qhost {

// Tags under FFmpeg's generic lower-case keys (title, artist, album, album_artist,
// track, disc, date, genre, composer, comment, ...), in order, each key once.
using tTagList = std::vector<std::pair<std::string, std::string>>;

struct tOutputTags {
  tTagList tags;
  tCoverPicture cover;  // data empty for none
};

// What a stem written from `input` (read from `inputPath`) carries: every tag worth
// keeping and the cover, with the title "TITLE (Vocals)" for the Isolate output and
// "TITLE (Instrumental)" for the Remove output. An input without a title gives its
// file name without the extension as TITLE.
tOutputTags StemTags(const tMediaInfo& input, const std::string& inputPath, bool isolate);

// The value of `key` in `tags`, or "".
std::string TagValue(const tTagList& tags, const std::string& key);

// The cover's MIME type: its own, else read off the image's first bytes (PNG, JPEG,
// GIF, WebP), else "image/".
std::string CoverMime(const tCoverPicture& cover);

// Writes `tags` into the finished file open for reading and writing at `fd`, of
// libsndfile format word `format` (container | encoding), in place. False with a
// one-line reason when the file is not laid out as libsndfile writes it.
bool WriteOutputTags(int fd, int format, const tOutputTags& tags, std::string* error);

}  // namespace qhost
