// Raw stereo audio files: interleaved 32-bit floats (left, right), in the byte
// order of the machine (both systems compared here are little-endian x86-64).
#pragma once

#include <string>
#include <vector>

namespace qprobe {

struct tStereoBuffer {
  std::vector<float> left, right;
  size_t Frames() const { return left.size(); }
};

bool ReadRawStereo(const std::string& path, tStereoBuffer* out, std::string* error);
bool WriteRawStereo(const std::string& path, const tStereoBuffer& in, std::string* error);

}  // namespace qprobe
