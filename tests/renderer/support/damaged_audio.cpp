/*
 * Synthesises test signals in memory and lays out files byte by byte, so a test controls every
 * header field. WriteMaskedWav assembles a whole WAV in a string through Put and hands it to
 * WriteBytes, while PatchWord edits such a string without touching the disk. BestLag compares two
 * sample vectors and finds how far one is shifted against the other.
 */
#include "support/damaged_audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace tooltest {

tAudio MakeCentreSignal(int format, int sampleRate, double seconds, double toneHz) {
  tAudio a{format, sampleRate, std::vector<std::vector<float>>(1)};
  uint32_t noise = 777;
  const auto frames = static_cast<size_t>(seconds * sampleRate);
  for (size_t i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits over 2^24 give 0 to just under 1, so the noise stays within ±0.1 and tone
    // plus noise within ±0.4.
    const double n = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.2;
    a.channels[0].push_back(static_cast<float>(0.3 * std::sin(2 * M_PI * toneHz * i / sampleRate) + n));
  }
  a.channels.push_back(a.channels[0]);
  return a;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

void Put(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

void WriteMaskedWav(const std::string& path, const tAudio& audio, uint32_t mask) {
  const auto channels = static_cast<uint32_t>(audio.channels.size());
  const auto frames = static_cast<uint32_t>(audio.Frames());
  const uint32_t data = frames * channels * 2;
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8-byte header: one stereo frame has 4 data bytes, so this
  // writes 64.
  Put(&s, 4 + 8 + 40 + 8 + data, 4);
  s += "WAVEfmt ";
  Put(&s, 40, 4);
  Put(&s, 0xFFFE, 2);  // extensible
  Put(&s, channels, 2);
  Put(&s, static_cast<uint32_t>(audio.sampleRate), 4);
  Put(&s, static_cast<uint32_t>(audio.sampleRate) * channels * 2, 4);
  Put(&s, channels * 2, 2);
  Put(&s, 16, 2);
  Put(&s, 22, 2);
  Put(&s, 16, 2);
  Put(&s, mask, 4);
  // The PCM subformat GUID.
  const unsigned char guid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  s.append(reinterpret_cast<const char*>(guid), 16);
  s += "data";
  Put(&s, data, 4);
  for (uint32_t i = 0; i < frames; ++i)
    for (const auto& c : audio.channels) {
      // Clamping first keeps the result within ±32767; -1.0 becomes -32767, stored as 0x8001.
      const long v = std::lround(std::max(-1.0f, std::min(1.0f, c[i])) * 32767.0f);
      Put(&s, static_cast<uint32_t>(v) & 0xFFFF, 2);
    }
  WriteBytes(path, s);
}

std::string PatchWord(std::string bytes, size_t offset, uint32_t value) {
  // at() throws std::out_of_range when the word would run past the end.
  for (int i = 0; i < 4; ++i) bytes.at(offset + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

int BestLag(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to, int maxLag,
            double* correlation) {
  int best = 0;
  // Below any correlation, so the first lag is taken; on a tie the lowest lag stays, and silence
  // gives -maxLag.
  double bestC = -2;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = from; i < to; ++i) {
      // A positive lag means b runs late. Samples outside b count as zero, but a is not checked,
      // so [from, to) must lie within it.
      const long j = static_cast<long>(i) + lag;
      const double y = j >= 0 && static_cast<size_t>(j) < b.size() ? b[static_cast<size_t>(j)] : 0.0;
      ab += a[i] * y;
      aa += static_cast<double>(a[i]) * a[i];
      bb += y * y;
    }
    const double c = ab / std::sqrt(aa * bb + 1e-30);
    if (c > bestC) {
      bestC = c;
      best = lag;
    }
  }
  if (correlation) *correlation = bestC;
  return best;
}

}  // namespace tooltest
