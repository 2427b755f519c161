// Dispatcher fuzz: every opcode from -1 to 255 with extreme index, value, pointer and
// float arguments. Texts go into a 64-byte buffer with guard bytes behind it; other
// pointers point at a zeroed 1 KiB block (so structures read from it hold zeros and null
// pointers), also guarded. Opcode 14 (editor open) takes a window id, not a buffer, and
// is only sent a null pointer here; effClose ends each instance with extreme arguments.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"

namespace vv {

namespace {

constexpr size_t kTextBound = 64;
constexpr size_t kBlock = 1024;
constexpr size_t kGuard = 64;
constexpr unsigned char kGuardByte = 0xA5;

// Opcodes whose pointer is a text buffer of the host's (names, labels, displays).
const std::set<int32_t> kTextOpcodes = {5, 6, 7, 8, 29, 45, 47, 48, 70};
// Opcodes whose value carries a pointer (speaker arrangements).
const std::set<int32_t> kValuePointerOpcodes = {42, 69};
constexpr int32_t kSetChunk = 24;

struct tGuardedBytes {
  explicit tGuardedBytes(size_t size) : size_(size), bytes_(size + kGuard, 0) { Reset(); }
  void Reset() {
    std::memset(bytes_.data(), 0, size_);
    std::memset(bytes_.data() + size_, kGuardByte, kGuard);
  }
  void* Data() { return bytes_.data(); }
  bool GuardIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes_[size_ + i] != kGuardByte) return false;
    return true;
  }
  bool Terminated() const { return std::memchr(bytes_.data(), 0, size_) != nullptr; }

 private:
  size_t size_;
  std::vector<unsigned char> bytes_;
};

template <typename T>
std::vector<T> Take(const std::vector<T>& all, int strictness) {
  const size_t n = std::max<size_t>(2, all.size() * static_cast<size_t>(strictness) / 10);
  return std::vector<T>(all.begin(), all.begin() + static_cast<long>(std::min(n, all.size())));
}

void FuzzOpcodes(tCase& c, int32_t first, int32_t last) {
  unsetenv("DISPLAY");  // nothing here may open a window
  const tPluginInfo& info = Validator().Info();
  const tExpectations& expect = Validator().Expect();
  const std::set<int32_t> answered(expect.answeredOpcodes.begin(), expect.answeredOpcodes.end());
  const int strictness = Validator().Options().strictness;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const auto indices = Take<int32_t>({0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                                      info.numParams, info.numPrograms, 1},
                                     strictness);
  const auto values = Take<intptr_t>(
      {0, -1, std::numeric_limits<intptr_t>::min(), std::numeric_limits<intptr_t>::max(), 1}, strictness);
  const auto opts = Take<float>({0.0f, nan, -inf, 1e30f, -1.0f, inf, 44100.0f}, strictness);
  tPlugin plugin;
  if (!plugin.Load(c)) return;
  tGuardedBytes text(kTextBound), block(kBlock), second(kBlock);
  uint64_t calls = 0, overruns = 0;
  int failures = 0;
  for (int32_t op = first; op <= last; ++op) {
    if (op == vst2::effClose) continue;
    Stage("opcode %d", op);
    auto fx = plugin.NewInstance(c);
    if (!fx) return;
    const bool textOp = kTextOpcodes.count(op) > 0;
    const bool mustAnswerZero = BeyondKnownOpcodes(op) || (expect.answeredKnown && !answered.count(op));
    tGuardedBytes& buf = textOp ? text : block;
    for (int32_t index : indices)
      for (intptr_t value : values)
        for (int p = 0; p < 2; ++p)
          for (float opt : opts) {
            if (op == vst2::effEditOpen && p == 1) continue;
            intptr_t v = value;
            if (kValuePointerOpcodes.count(op)) v = value == 0 ? 0 : reinterpret_cast<intptr_t>(second.Data());
            if (op == kSetChunk) v = p ? 16 : 0;
            buf.Reset();
            second.Reset();
            Stage("opcode %d, index %d, value %ld, ptr %s, opt %g", op, index, static_cast<long>(v),
                  p ? "buffer" : "null", static_cast<double>(opt));
            const intptr_t answer = fx->Dispatch(op, index, v, p ? buf.Data() : nullptr, opt);
            ++calls;
            if (!buf.GuardIntact() || !second.GuardIntact()) {
              ++overruns;
              if (failures++ < 6)
                c.Fail("opcode %d (index %d) wrote past its %zu-byte buffer", op, index, textOp ? kTextBound : kBlock);
            } else if (textOp && p && !buf.Terminated()) {
              if (failures++ < 6) c.Fail("opcode %d (index %d) left a text without its terminating zero", op, index);
            }
            if (mustAnswerZero && answer != 0 && failures++ < 6)
              c.Fail("opcode %d answered %ld, expected 0", op, static_cast<long>(answer));
          }
    // The instance must still work after what it was sent.
    Stage("processing after opcode %d", op);
    fx->Start(44100.0f, 512);
    tAudioRig rig(info.numInputs, info.numOutputs, 512);
    for (int b = 0; b < 3; ++b) rig.Block(*fx, tSignal::Noise(5), 512, eMode::kReplacingInPlace);
    if (rig.guardDamage || rig.faults.Total()) rig.Report(c, "processing after opcode " + std::to_string(op));
    // Close with extreme arguments.
    Stage("effClose after opcode %d", op);
    block.Reset();
    fx->CloseWith(std::numeric_limits<int32_t>::min(), std::numeric_limits<intptr_t>::max(), block.Data(), nan);
    if (!block.GuardIntact()) c.Fail("effClose wrote past its buffer");
  }
  RunFigures().canaryOverruns += overruns;
  c.Note("%llu calls", static_cast<unsigned long long>(calls));
}

}  // namespace

void RunDispatcherGroup(tValidator& v) {
  v.Run("dispatcher", "opcodes -1..79 with extreme arguments", 300, [](tCase& c) { FuzzOpcodes(c, -1, 79); });
  v.Run("dispatcher", "opcodes 80..255 answer 0", 300, [](tCase& c) { FuzzOpcodes(c, 80, 255); });
}

}  // namespace vv
