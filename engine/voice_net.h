// The voice network's inference (trained by generators/voice-model/voice_net.py),
// frame by frame as the frames of a sequence arrive.
//
// Network, channels per frame (bands B, hidden H, dilations d_1 .. d_n):
//   x = (features - mean) / std                      3B inputs
//   h = relu(W0 x + b0)                              H
//   per block:  h += P relu(conv3_d(h)) + p          conv over frames t - d, t, t + d
//   out = Wh h + bh                                  4B outputs
// Each conv sees its input (the hidden state) zero beyond both ends of the
// sequence, as the training's Conv1d with padding d does.
//
// Contract:
// - Load parses the weights file: b"QVM1", int32 version (1), bands, hidden,
//   blocks, the dilations, then the float32 arrays (all little-endian), exactly
//   as many bytes as those sizes call for. Bands 1 .. 1024, hidden 1 .. 1024,
//   blocks 0 .. 64, dilations 1 .. 4096, every weight finite, every std above 0;
//   anything else is refused with a one-line reason and leaves the network as it
//   was. Load allocates everything (about 4 bytes per weight plus small rings)
//   and resets the sequence.
// - Input: per Push, one frame of Inputs() = 3 * Bands() features.
// - Output: Outputs() = 4 * Bands() floats for frame OutputFrame() (0, 1, 2, ...
//   in order), readable through Output() after a Push or Flush that returned
//   true, until the next Push, Flush, Reset or Load.
// - Delay: frame t's output needs the features up to frame t + Reach()
//   (Reach() = the sum of the dilations), so it comes with the Push of frame
//   t + Reach(); Flush gives the last Reach() frames' outputs (all of them, for a
//   sequence shorter than that), one per call.
// - The outputs of a sequence equal the training's forward pass on the whole
//   sequence at once, up to float rounding.
// - Reset, Push and Flush allocate nothing, lock nothing and never throw: safe on
//   the audio thread. Push after the first Flush of a sequence, or either before
//   a successful Load, does nothing and returns false.
// - Deterministic: every dot product is summed in one fixed order (8 interleaved
//   partial sums, added pairwise), so a sequence gives the same bits in any run,
//   on any x86-64 processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quellar {

class tVoiceNet final {
 public:
  // False, with a one-line reason in *error (when not null), for a bad file.
  bool Load(const uint8_t* data, size_t size, std::string* error);
  bool Loaded() const { return hidden_ > 0; }

  int Bands() const { return bands_; }
  int Inputs() const { return 3 * bands_; }
  int Outputs() const { return 4 * bands_; }
  int Reach() const { return reach_; }

  // Starts a sequence.
  void Reset();
  // The next frame's Inputs() features; true when an output frame is ready.
  bool Push(const float* features);
  // The end of the sequence: true while it gives one more output frame.
  bool Flush();

  const float* Output() const { return out_.data(); }
  int64_t OutputFrame() const { return outputFrame_; }

 private:
  struct tBlock {
    int dilation = 1;
    int slots = 3;                 // 2 * dilation + 1
    std::vector<float> conv;       // [H][3 * stride]: taps t - d, t, t + d, each padded
    std::vector<float> convBias;   // [H]
    std::vector<float> point;      // [H][stride]
    std::vector<float> pointBias;  // [H]
    std::vector<float> ring;       // [slots][stride]: inputs of the last `slots` frames
    int newest = 0;                // the ring's slot of the latest
  };

  // Hands `frame` of the first block's input (the hidden state, or null for the
  // padding past the sequence's end) down the blocks to the head; true when the
  // head gave an output frame.
  bool Feed(int64_t frame, const float* h);

  int bands_ = 0;
  int hidden_ = 0;
  int reach_ = 0;
  int inStride_ = 0;  // Inputs() and hidden rounded up to multiples of 8
  int stride_ = 0;
  std::vector<float> mean_, std_;
  std::vector<float> w0_, b0_;  // [H][inStride], [H]
  std::vector<tBlock> blocks_;
  std::vector<float> head_, headBias_;  // [4B][stride], [4B]
  // Scratch, each padded with zeros to its stride.
  std::vector<float> x_, h_, taps_, y_;
  std::vector<float> out_;
  int64_t pushed_ = 0;   // frames of the sequence pushed
  int64_t flushed_ = 0;  // frames of padding pushed after them
  int64_t outputFrame_ = -1;
};

}  // namespace quellar
