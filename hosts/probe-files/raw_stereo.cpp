/*
 * Reads a raw file of left/right float pairs into two channel vectors and writes such vectors back
 * as pairs, reporting failure by the return value and a text naming the path.
 */
#include "hosts/probe-files/raw_stereo.h"

#include <cstdio>

#include "platform/os/c_file.h"

namespace qprobe {

using quellar::os::tFile;

bool ReadRawStereo(const std::string& path, tStereoBuffer* out, std::string* error) {
  tFile f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  std::vector<float> interleaved;
  // A pair counts only when all 8 bytes arrive, so an incomplete last frame is dropped.
  float pair[2];
  while (std::fread(pair, sizeof pair, 1, f.get()) == 1) interleaved.insert(interleaved.end(), pair, pair + 2);
  if (std::ferror(f.get())) {
    *error = "cannot read " + path;
    return false;
  }
  out->left.resize(interleaved.size() / 2);
  out->right.resize(interleaved.size() / 2);
  for (size_t i = 0; i < out->Frames(); ++i) {
    out->left[i] = interleaved[2 * i];
    out->right[i] = interleaved[2 * i + 1];
  }
  return true;
}

bool WriteRawStereo(const std::string& path, const tStereoBuffer& in, std::string* error) {
  tFile f(std::fopen(path.c_str(), "wb"));
  bool ok = static_cast<bool>(f);
  for (size_t i = 0; ok && i < in.Frames(); ++i) {
    const float pair[2] = {in.left[i], in.right[i]};
    ok = std::fwrite(pair, sizeof pair, 1, f.get()) == 1;
  }
  // Buffered data may be written only at the close, so its result counts too; release() prevents a
  // second close.
  if (ok) ok = std::fclose(f.release()) == 0;
  if (!ok) *error = "cannot write " + path;
  return ok;
}

}  // namespace qprobe
