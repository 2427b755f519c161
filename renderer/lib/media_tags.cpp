/*
 * Turns FFmpeg's metadata into the plain strings and pairs that tMediaInfo holds. TagsOf merges
 * two dictionaries into one list, TagOf looks a key up in such a list, and CoverOf separately
 * picks one attached picture from the container's streams.
 */
#include "renderer/lib/media_tags.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <algorithm>
#include <cctype>
#include <cstring>

namespace qhost {

std::vector<std::pair<std::string, std::string>> TagsOf(const AVDictionary* file, const AVDictionary* stream) {
  std::vector<std::pair<std::string, std::string>> tags;
  // The file's entries go in first, so the stream's can be checked against them. That check also
  // sees stream entries already added: a key repeated in the stream keeps its first value, while
  // repeats in the file all stay.
  for (const AVDictionary* d : {file, stream})
    for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX));) {
      std::string key = e->key;
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (d == stream && std::any_of(tags.begin(), tags.end(), [&](const auto& t) { return t.first == key; })) continue;
      tags.emplace_back(key, e->value ? e->value : "");
    }
  return tags;
}

std::string TagOf(const std::vector<std::pair<std::string, std::string>>& tags, const char* key) {
  // The match is exact, so `key` must be lower case, as TagsOf stores them.
  for (const auto& [k, v] : tags)
    if (k == key && !v.empty()) return v;
  return "";
}

tCoverPicture CoverOf(const AVFormatContext& format) {
  tCoverPicture cover;
  bool front = false;
  for (unsigned i = 0; i < format.nb_streams && !front; ++i) {
    const AVStream& s = *format.streams[i];
    if (!(s.disposition & AV_DISPOSITION_ATTACHED_PIC) || s.attached_pic.size <= 0) continue;
    const AVDictionaryEntry* kind = av_dict_get(s.metadata, "comment", nullptr, 0);
    front = kind && kind->value && std::strcmp(kind->value, "Cover (front)") == 0;
    // A later picture replaces the one held only if it is marked as the front cover.
    if (!cover.data.empty() && !front) continue;
    const AVCodecDescriptor* d = avcodec_descriptor_get(s.codecpar->codec_id);
    cover.mime = d && d->mime_types && d->mime_types[0] ? d->mime_types[0] : "";
    if (s.codecpar->codec_id == AV_CODEC_ID_MJPEG) cover.mime = "image/jpeg";
    const AVDictionaryEntry* title = av_dict_get(s.metadata, "title", nullptr, 0);
    cover.description = title && title->value ? title->value : "";
    // Copied, so the cover outlives the format context.
    cover.data.assign(reinterpret_cast<const char*>(s.attached_pic.data), static_cast<size_t>(s.attached_pic.size));
  }
  return cover;
}

}  // namespace qhost
