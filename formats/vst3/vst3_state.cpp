/*
 * Turns an instance's parameters and bypass switch into a flat byte block and back, and moves such
 * blocks through the host's stream. Saving runs EncodeState and then WriteAll; loading runs
 * ReadAll and then DecodeState. The two halves share only the byte layout, so PutU32 and PutEntry
 * must stay in step with tReader, which checks the remaining length before each read.
 */
#include "formats/vst3/vst3_state.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace quellar::vst3 {

namespace {

constexpr char kTag[4] = {'Q', 'L', 'V', '3'};
constexpr uint32_t kMaxEntries = 4096;
constexpr int32_t kMaxStateBytes = 1 << 20;
constexpr std::string_view kBypassSymbol = "bypass";

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // Low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutEntry(std::vector<uint8_t>& out, std::string_view symbol, float value) {
  // The length has one byte, so a symbol must be 1 to 255 bytes long; DecodeState refuses a length
  // of 0.
  out.push_back(static_cast<uint8_t>(symbol.size()));
  out.insert(out.end(), symbol.begin(), symbol.end());
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

class tReader {
 public:
  explicit tReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool U32(uint32_t& v) {
    // pos_ stays at or below the size, so this subtraction cannot wrap, whereas pos_ + n could
    // overflow for a huge n.
    if (bytes_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + static_cast<size_t>(i)]) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool Text(std::string_view& s, size_t n) {
    if (bytes_.size() - pos_ < n) return false;
    // A view into the caller's vector, not a copy: it is valid only while those bytes live
    // unchanged.
    s = std::string_view(reinterpret_cast<const char*>(bytes_.data()) + pos_, n);
    pos_ += n;
    return true;
  }
  bool U8(uint8_t& v) {
    if (pos_ >= bytes_.size()) return false;
    v = bytes_[pos_++];
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<uint8_t> EncodeState(const tState& state) {
  std::vector<uint8_t> out(kTag, kTag + 4);
  PutU32(out, kStateVersion);
  // The one extra entry is the bypass, written after the table's parameters.
  PutU32(out, static_cast<uint32_t>(kParameterCount + 1));
  for (int i = 0; i < kParameterCount; ++i) PutEntry(out, kParameterTable[static_cast<size_t>(i)].Symbol, state.values[i]);
  PutEntry(out, kBypassSymbol, state.bypass ? 1.0f : 0.0f);
  return out;
}

std::optional<tState> DecodeState(const std::vector<uint8_t>& bytes, const tState& base) {
  tReader in(bytes);
  std::string_view tag;
  uint32_t version = 0, count = 0;
  if (!in.Text(tag, 4) || tag != std::string_view(kTag, 4)) return std::nullopt;
  if (!in.U32(version) || version == 0 || !in.U32(count) || count > kMaxEntries) return std::nullopt;
  // Entries land in a copy, so a refusal halfway through leaves nothing half applied.
  tState state = base;
  for (uint32_t e = 0; e < count; ++e) {
    uint8_t length = 0;
    std::string_view symbol;
    uint32_t bits = 0;
    if (!in.U8(length) || length == 0 || !in.Text(symbol, length) || !in.U32(bits)) return std::nullopt;
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    if (std::isnan(value)) return std::nullopt;
    if (symbol == kBypassSymbol) {
      state.bypass = SwitchOn(value);
      continue;
    }
    // An unknown symbol matches no row and is dropped; if a symbol occurs twice, the later entry
    // wins.
    for (int i = 0; i < kParameterCount; ++i)
      if (symbol == kParameterTable[static_cast<size_t>(i)].Symbol) state.values[i] = value;
  }
  return state;
}

bool WriteAll(IBStream* stream, const std::vector<uint8_t>& bytes) {
  if (!stream) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    int32_t written = 0;
    const int32_t n = static_cast<int32_t>(bytes.size() - done);
    // A stream may take fewer bytes than offered, and the loop then offers the rest. Success with
    // no bytes written counts as failure, or the loop would not end.
    if (stream->write(const_cast<uint8_t*>(bytes.data() + done), n, &written) != kResultOk || written <= 0)
      return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

std::optional<std::vector<uint8_t>> ReadAll(IBStream* stream) {
  if (!stream) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (;;) {
    int32_t got = 0;
    // Host quirk: streams answer a read at their end with kResultFalse or with
    // kResultOk and no bytes; either is the end.
    const tResult r = stream->read(chunk, static_cast<int32_t>(sizeof chunk), &got);
    // Bytes are kept before the result is looked at, because a last chunk may arrive together with
    // a result other than kResultOk.
    if (got > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    if (r != kResultOk || got <= 0) break;
    if (bytes.size() > static_cast<size_t>(kMaxStateBytes)) return std::nullopt;
  }
  return bytes;
}

}  // namespace quellar::vst3
