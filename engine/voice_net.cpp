#include "engine/voice_net.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace quellar {

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'M', '1'};
constexpr int32_t kVersion = 1;
constexpr int kMaxBands = 1024;
constexpr int kMaxHidden = 1024;
constexpr int kMaxBlocks = 64;
constexpr int kMaxDilation = 4096;
constexpr size_t kHeaderBytes = 20;

// Rows are padded with zeros to a multiple of this many floats: the dot products'
// partial sums.
constexpr int kLanes = 8;

int Padded(int n) { return (n + kLanes - 1) / kLanes * kLanes; }

// The sum of w[i] x[i] over i < n (a multiple of kLanes), in kLanes partial sums,
// one per i mod kLanes, added pairwise in a fixed order. The compiler turns the
// lanes into vector registers; the order of every addition is as written, so the
// bits do not depend on the instruction set.
inline float Dot(const float* __restrict w, const float* __restrict x, int n) {
  float acc[kLanes] = {};
  for (int i = 0; i < n; i += kLanes) {
    for (int j = 0; j < kLanes; ++j) acc[j] += w[i + j] * x[i + j];
  }
  return ((acc[0] + acc[4]) + (acc[2] + acc[6])) + ((acc[1] + acc[5]) + (acc[3] + acc[7]));
}

// y[r] = Dot(row r of w, x) + bias[r] for r < rows, rows `n` floats apart.
void MatVec(const float* w, const float* bias, const float* x, int rows, int n, float* y) {
  for (int r = 0; r < rows; ++r) y[r] = Dot(w + size_t(r) * size_t(n), x, n) + bias[r];
}

// Little-endian reads from a byte array whose length the caller has checked.
int32_t Int32At(const uint8_t* p) {
  const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return std::bit_cast<int32_t>(u);
}

float FloatAt(const uint8_t* p) { return std::bit_cast<float>(static_cast<uint32_t>(Int32At(p))); }

void SetError(std::string* error, const std::string& reason) {
  if (error == nullptr) return;
  try {
    *error = reason;
  } catch (...) {
    error->clear();
  }
}

// The float arrays of the file in order, each read once.
class tFloatReader {
 public:
  explicit tFloatReader(const uint8_t* p) : p_(p) {}
  // `count` floats into `to`, `count` apart; false at the first non-finite one.
  bool Read(float* to, size_t count) {
    for (size_t i = 0; i < count; ++i, p_ += 4) {
      to[i] = FloatAt(p_);
      if (!std::isfinite(to[i])) return false;
    }
    return true;
  }
  // A [rows][columns] matrix into rows `stride` floats apart.
  bool ReadRows(float* to, int rows, int columns, int stride) {
    for (int r = 0; r < rows; ++r) {
      if (!Read(to + size_t(r) * size_t(stride), size_t(columns))) return false;
    }
    return true;
  }

 private:
  const uint8_t* p_;
};

}  // namespace

bool tVoiceNet::Load(const uint8_t* data, size_t size, std::string* error) {
  try {
    if (data == nullptr || size < kHeaderBytes) {
      SetError(error, "voice model: " + std::to_string(size) + " bytes, too short for the header");
      return false;
    }
    if (std::memcmp(data, kMagic, 4) != 0) {
      SetError(error, "not a voice model (no QVM1 at the start)");
      return false;
    }
    const int32_t version = Int32At(data + 4);
    const int32_t bands = Int32At(data + 8);
    const int32_t hidden = Int32At(data + 12);
    const int32_t blocks = Int32At(data + 16);
    if (version != kVersion) {
      SetError(error, "voice model version " + std::to_string(version) + ", only 1 is known");
      return false;
    }
    const auto outside = [&](const char* what, int32_t value, int32_t low, int32_t high) {
      if (value >= low && value <= high) return false;
      SetError(error, std::string("voice model ") + what + " " + std::to_string(value) + " outside " +
                          std::to_string(low) + " .. " + std::to_string(high));
      return true;
    };
    if (outside("bands", bands, 1, kMaxBands) || outside("hidden size", hidden, 1, kMaxHidden) ||
        outside("blocks", blocks, 0, kMaxBlocks)) {
      return false;
    }
    const size_t floatsAt = kHeaderBytes + 4 * size_t(blocks);
    if (size < floatsAt) {
      SetError(error, "voice model: " + std::to_string(size) + " bytes, too short for its dilations");
      return false;
    }
    const size_t inputs = 3 * size_t(bands), h = size_t(hidden), outputs = 4 * size_t(bands);
    const size_t floats = 2 * inputs + h * inputs + h + size_t(blocks) * (4 * h * h + 2 * h) + outputs * h + outputs;
    const size_t expected = floatsAt + 4 * floats;
    if (size != expected) {
      SetError(error,
               "voice model: " + std::to_string(size) + " bytes, its sizes call for " + std::to_string(expected));
      return false;
    }

    tVoiceNet net;
    net.bands_ = bands;
    net.hidden_ = hidden;
    net.inStride_ = Padded(3 * bands);
    net.stride_ = Padded(hidden);
    const int in = 3 * bands, stride = net.stride_, inStride = net.inStride_;
    net.blocks_.resize(size_t(blocks));
    for (int b = 0; b < blocks; ++b) {
      const int32_t d = Int32At(data + kHeaderBytes + 4 * size_t(b));
      if (outside("dilation", d, 1, kMaxDilation)) return false;
      tBlock& block = net.blocks_[size_t(b)];
      block.dilation = d;
      block.slots = 2 * d + 1;
      net.reach_ += d;
    }

    tFloatReader read(data + floatsAt);
    bool finite = true;
    net.mean_.assign(size_t(in), 0.0f);
    net.std_.assign(size_t(in), 1.0f);
    finite = finite && read.Read(net.mean_.data(), size_t(in)) && read.Read(net.std_.data(), size_t(in));
    if (finite && std::any_of(net.std_.begin(), net.std_.end(), [](float s) { return !(s > 0.0f); })) {
      SetError(error, "voice model: a feature's std is not above 0");
      return false;
    }
    net.w0_.assign(size_t(hidden) * size_t(inStride), 0.0f);
    net.b0_.assign(size_t(hidden), 0.0f);
    finite = finite && read.ReadRows(net.w0_.data(), hidden, in, inStride) && read.Read(net.b0_.data(), h);
    std::vector<float> taps(size_t(hidden) * 3);
    for (tBlock& block : net.blocks_) {
      if (!finite) break;
      // The file's conv is [out][in][tap]; here each output's row holds the taps
      // one after another, each `stride` long, to meet the frames t - d, t, t + d
      // side by side.
      block.conv.assign(size_t(hidden) * 3 * size_t(stride), 0.0f);
      for (int o = 0; o < hidden && finite; ++o) {
        finite = read.Read(taps.data(), taps.size());
        float* row = block.conv.data() + size_t(o) * 3 * size_t(stride);
        for (int i = 0; i < hidden; ++i) {
          for (int k = 0; k < 3; ++k) row[size_t(k) * size_t(stride) + size_t(i)] = taps[size_t(i) * 3 + size_t(k)];
        }
      }
      block.convBias.assign(h, 0.0f);
      block.point.assign(size_t(hidden) * size_t(stride), 0.0f);
      block.pointBias.assign(h, 0.0f);
      finite = finite && read.Read(block.convBias.data(), h) &&
               read.ReadRows(block.point.data(), hidden, hidden, stride) && read.Read(block.pointBias.data(), h);
      block.ring.assign(size_t(block.slots) * size_t(stride), 0.0f);
    }
    net.head_.assign(outputs * size_t(stride), 0.0f);
    net.headBias_.assign(outputs, 0.0f);
    finite = finite && read.ReadRows(net.head_.data(), 4 * bands, hidden, stride) &&
             read.Read(net.headBias_.data(), outputs);
    if (!finite) {
      SetError(error, "voice model: a weight is not finite");
      return false;
    }
    net.x_.assign(size_t(inStride), 0.0f);
    net.h_.assign(size_t(stride), 0.0f);
    net.taps_.assign(3 * size_t(stride), 0.0f);
    net.y_.assign(size_t(stride), 0.0f);
    net.out_.assign(outputs, 0.0f);
    *this = std::move(net);
    Reset();
    return true;
  } catch (...) {
    SetError(error, "voice model: out of memory");
    return false;
  }
}

void tVoiceNet::Reset() {
  // Every ring starts full of zeros: the padding before the first frame.
  for (tBlock& block : blocks_) {
    std::fill(block.ring.begin(), block.ring.end(), 0.0f);
    block.newest = 0;
  }
  std::fill(out_.begin(), out_.end(), 0.0f);
  pushed_ = 0;
  flushed_ = 0;
  outputFrame_ = -1;
}

bool tVoiceNet::Push(const float* features) {
  if (!Loaded() || flushed_ > 0 || features == nullptr) return false;
  const int in = Inputs();
  float* x = x_.data();
  for (int i = 0; i < in; ++i) x[i] = (features[i] - mean_[size_t(i)]) / std_[size_t(i)];
  float* h = h_.data();
  MatVec(w0_.data(), b0_.data(), x, hidden_, inStride_, h);
  for (int i = 0; i < hidden_; ++i) h[i] = std::max(h[i], 0.0f);
  return Feed(pushed_++, h);
}

bool tVoiceNet::Flush() {
  if (!Loaded()) return false;
  // Each padding frame moves every block on by one frame; the head's next frame
  // comes after at most Reach() + 1 of them.
  for (int i = 0; i <= reach_ && outputFrame_ + 1 < pushed_; ++i) {
    const int64_t frame = pushed_ + flushed_++;
    if (Feed(frame, nullptr)) return true;
  }
  return false;
}

bool tVoiceNet::Feed(int64_t frame, const float* h) {
  const size_t stride = size_t(stride_);
  for (tBlock& block : blocks_) {
    // Block input `frame` into the ring (zeros for the padding), which then holds
    // frames frame - 2d .. frame; they give the block's output for frame - d.
    block.newest = block.newest + 1 == block.slots ? 0 : block.newest + 1;
    float* slot = block.ring.data() + size_t(block.newest) * stride;
    if (h != nullptr) {
      std::copy(h, h + stride, slot);
    } else {
      std::fill(slot, slot + stride, 0.0f);
    }
    const int d = block.dilation;
    frame -= d;
    if (frame < 0) return false;
    if (frame >= pushed_) {
      // Past the sequence's end: the next block's padding, not worked out.
      h = nullptr;
      continue;
    }
    const int oldest = block.newest + 1 == block.slots ? 0 : block.newest + 1;
    const int middle = (block.newest + d + 1) % block.slots;
    const float* centre = block.ring.data() + size_t(middle) * stride;
    float* taps = taps_.data();
    std::copy(block.ring.data() + size_t(oldest) * stride, block.ring.data() + size_t(oldest + 1) * stride, taps);
    std::copy(centre, centre + stride, taps + stride);
    std::copy(slot, slot + stride, taps + 2 * stride);
    float* y = y_.data();
    MatVec(block.conv.data(), block.convBias.data(), taps, hidden_, 3 * stride_, y);
    for (int i = 0; i < hidden_; ++i) y[i] = std::max(y[i], 0.0f);
    float* next = h_.data();
    MatVec(block.point.data(), block.pointBias.data(), y, hidden_, stride_, next);
    for (int i = 0; i < hidden_; ++i) next[i] = centre[i] + next[i];
    h = next;
  }
  if (h == nullptr) return false;
  MatVec(head_.data(), headBias_.data(), h, Outputs(), stride_, out_.data());
  outputFrame_ = frame;
  return true;
}

}  // namespace quellar
