/*
 * Writes one audio file through a libsndfile handle. Either open call first records the format,
 * then tries to get the handle, then applies the settings that must hold for all of the output.
 * Tags and compression come between opening and the first Write, and Close is the place where
 * errors from the final flush come back. After Close the handle is null, so the destructor has
 * nothing left to do.
 */
#include "renderer/lib/sound_file.h"

#include <sndfile.h>

namespace qhost {

// The header writes these as plain numbers without including sndfile.h, so a mismatch has to stop
// the build here.
static_assert(kFormatWavPcm16 == (SF_FORMAT_WAV | SF_FORMAT_PCM_16));
static_assert(kFormatWavFloat == (SF_FORMAT_WAV | SF_FORMAT_FLOAT));

tSoundFileWriter::~tSoundFileWriter() {
  if (file_) sf_close(file_);
}

bool tSoundFileWriter::Opened(const std::string& what, std::string* error) {
  // With no handle to ask, sf_strerror(nullptr) gives the reason of the last failed open.
  if (!file_) {
    *error = "cannot write " + what + ": " + sf_strerror(nullptr);
    return false;
  }
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // No PEAK chunk: it carries a time stamp, and the same render should give the same bytes.
  sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  return true;
}

SF_INFO tSoundFileWriter::Prepare(const tSoundFormat& format) {
  channels_ = format.channels;
  format_ = format.format;
  SF_INFO info{};
  info.format = format.format;
  info.channels = format.channels;
  info.samplerate = format.sampleRate;
  return info;
}

bool tSoundFileWriter::OpenFd(int fd, const tSoundFormat& format, std::string* error) {
  SF_INFO info = Prepare(format);
  // SF_FALSE keeps sf_close from closing the caller's descriptor.
  file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  return Opened("output", error);
}

bool tSoundFileWriter::OpenPath(const std::string& path, const tSoundFormat& format, std::string* error) {
  SF_INFO info = Prepare(format);
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  return Opened(path, error);
}

void tSoundFileWriter::SetTags(const std::vector<std::pair<std::string, std::string>>& tags) {
  static constexpr std::pair<const char*, int> kStrings[] = {
      {"title", SF_STR_TITLE},     {"artist", SF_STR_ARTIST},       {"album", SF_STR_ALBUM},
      {"date", SF_STR_DATE},       {"genre", SF_STR_GENRE},         {"track", SF_STR_TRACKNUMBER},
      {"comment", SF_STR_COMMENT}, {"copyright", SF_STR_COPYRIGHT}, {"license", SF_STR_LICENSE}};
  const int container = format_ & SF_FORMAT_TYPEMASK;
  if (!file_ || (container != SF_FORMAT_WAV && container != SF_FORMAT_AIFF)) return;
  for (const auto& [key, value] : tags)
    for (const auto& [name, id] : kStrings)
      if (key == name && !value.empty()) sf_set_string(file_, id, value.c_str());
}

void tSoundFileWriter::SetCompression(double level) {
  int mode = SF_BITRATE_MODE_VARIABLE;
  sf_command(file_, SFC_SET_BITRATE_MODE, &mode, sizeof mode);  // refused by formats without it
  sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
}

bool tSoundFileWriter::Write(const float* interleaved, int64_t frames, std::string* error) {
  // The count is in frames, so 512 stereo frames read 1024 floats; a short count is a failure.
  if (sf_writef_float(file_, interleaved, frames) != frames) {
    *error = std::string("cannot write output: ") + sf_strerror(file_);
    return false;
  }
  return true;
}

bool tSoundFileWriter::WriteInt(const int32_t* interleaved, int64_t frames, std::string* error) {
  static_assert(sizeof(int) == sizeof(int32_t));
  if (sf_writef_int(file_, reinterpret_cast<const int*>(interleaved), frames) != frames) {
    *error = std::string("cannot write output: ") + sf_strerror(file_);
    return false;
  }
  return true;
}

bool tSoundFileWriter::Close(std::string* error) {
  // Closing twice, or after a failed open, counts as success.
  if (!file_) return true;
  sf_write_sync(file_);
  // The error and its text must be taken before sf_close, which frees the handle they come from.
  const int err = sf_error(file_);
  const std::string why = err ? sf_strerror(file_) : "";
  const int closed = sf_close(file_);
  file_ = nullptr;
  if (err || closed) {
    *error = "cannot write output: " + (why.empty() ? sf_error_number(closed) : why);
    return false;
  }
  return true;
}

}  // namespace qhost
