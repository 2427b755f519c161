// An input's tags and cover picture as FFmpeg's demuxers give them (media_file.h's
// tMediaInfo holds them).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "renderer/lib/media_file.h"

struct AVDictionary;
struct AVFormatContext;

namespace qhost {

// Every entry of the file's tags, then the stream's where the file has none of that key,
// with lower-case keys, in file order.
std::vector<std::pair<std::string, std::string>> TagsOf(const AVDictionary* file, const AVDictionary* stream);
// The first non-empty value of `key`; empty when none.
std::string TagOf(const std::vector<std::pair<std::string, std::string>>& tags, const char* key);
// The front cover where the file says which picture that is, else the first attached
// picture; empty when none.
tCoverPicture CoverOf(const AVFormatContext& format);

}  // namespace qhost
