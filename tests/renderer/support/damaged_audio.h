// Small damaged or unusual audio files for the reader's tests, made at test time:
// MP3s (libsndfile's LAME encoder) to corrupt, cut and join, WAVs with a channel mask
// or a header patched to a rate no encoder writes, and byte-level edits of a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/tool_runner.h"

namespace tooltest {

inline constexpr int kFormatMp3 = 0x230082;  // MPEG layer III
inline constexpr int kFormatW64Pcm16 = 0x0B0002;

// A stereo signal with the same tone and noise in both channels (all centre), `seconds` long.
tAudio MakeCentreSignal(int format, int sampleRate, double seconds, double toneHz);
void WriteBytes(const std::string& path, const std::string& bytes);
// 16-bit PCM WAV (WAVE_FORMAT_EXTENSIBLE) with this speaker mask (0x3F is 5.1, ...).
void WriteMaskedWav(const std::string& path, const tAudio& audio, uint32_t mask);
// `bytes` with its little-endian 32-bit word at `offset` set to `value`.
std::string PatchWord(std::string bytes, size_t offset, uint32_t value);
// The lag of `b` against `a` (in -maxLag .. maxLag) where they agree best over a[from, to),
// and that best normalised correlation.
int BestLag(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to, int maxLag,
            double* correlation);

}  // namespace tooltest
