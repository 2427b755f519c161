#include "engine/block_pipeline.h"

#include <algorithm>
#include <cmath>

#include "engine/fft.h"
#include "engine/round_half_even.h"

namespace quellar {

namespace {

constexpr double kBaseFifoLength = 4915.2;

// Silence for a replacing call whose block failed, so the host does not play
// whatever its buffers held.
void SilenceOutputs(float** outputs, int32_t count) {
  if (!outputs || count <= 0) return;
  for (int ch = 0; ch < 2; ++ch)
    if (outputs[ch]) std::fill_n(outputs[ch], count, 0.0f);
}

}  // namespace

TBlockPipeline::TBlockPipeline(float sampleRate) {
  PrepareFFT(kMaxFrameLength);  // the FFT tables, built by the first pipeline of the process
  SetupForSampleRate(sampleRate);
  // Everything the audio thread needs, sized now: the FIFO, the input copy the
  // first frame takes and the frame layout.
  fifoIn_.SetCapacity(fifoLength_);
  fifoOut_.SetCapacity(fifoLength_);
  channel_.InputCopy().AssignFormat(fifoIn_);
  calculator_.Configure(fifoLength_, channel_.FrameLength(), channel_.Overlap());
}

int32_t TBlockPipeline::RateMultiplierFor(float sampleRate) {
  return sampleRate > 100000.0f ? 4 : sampleRate > 50000.0f ? 2 : 1;
}

void TBlockPipeline::SetupForSampleRate(float sampleRate) {
  rateMultiplier_ = RateMultiplierFor(sampleRate);
  fifoLength_ = RoundHalfEven(rateMultiplier_ * kBaseFifoLength);
  channel_.SetStereo(true);
  channel_.Resize(rateMultiplier_ * kBaseFrameLength);
}

void TBlockPipeline::Suspend() noexcept { restartRequested_.store(true, std::memory_order_release); }

void TBlockPipeline::Prime() {
  primed_ = true;
  fifoIn_.SetCapacity(fifoLength_);
  fifoIn_.SetLength(0);
  fifoOut_.SetCapacity(fifoLength_);
  fifoOut_.SetLength(fifoLength_);
  fifoOut_.Clear();
}

void TBlockPipeline::ProcessBlock(float** inputs, float** outputs, int32_t sampleFrames, bool replacing,
                                  const tFrameSettings& settings, IFrameStage& stage) noexcept {
  if (busy_.test_and_set(std::memory_order_acquire)) return;
  try {
    if (restartRequested_.exchange(false, std::memory_order_acq_rel)) {
      primed_ = false;
      channel_.Clear();
    }
    blockBuffer_.ReadHostInputs(inputs, sampleFrames);
    if (!primed_) Prime();

    const int32_t L = fifoLength_;
    const int32_t blockLength = blockBuffer_.Length();
    int32_t s = 0;
    do {
      const int32_t e = fifoIn_.Length();
      const int32_t d = std::min(blockLength - s, L - e);
      fifoIn_.LoadFrom(blockBuffer_, s, d, e, true);
      // Read out before a fill below replaces FifoOut.
      blockBuffer_.LoadFrom(fifoOut_, e, d, s, false);
      s += d;
      if (fifoIn_.Length() == L) {
        ProcessFifo(fifoIn_, settings, stage);
        fifoOut_.LoadFrom(fifoIn_, 0, L, 0, false);
        fifoIn_.SetLength(0);
      }
    } while (s < blockLength);

    blockBuffer_.WriteHostOutputs(outputs, replacing, sampleFrames);
  } catch (...) {
    // Only storage for an oversized block can fail here; the host hears silence.
    if (replacing) SilenceOutputs(outputs, sampleFrames);
  }
  busy_.clear(std::memory_order_release);
}

// `buffer` is FifoIn, stereo for its whole life, so every frame has a left and
// a right channel.
void TBlockPipeline::ProcessFifo(tSmartBuffer& buffer, const tFrameSettings& settings, IFrameStage& stage) noexcept {
  try {
    const float gain = settings.outputGain;
    channel_.SetStereo(buffer.Stereo());
    channel_.Resize(rateMultiplier_ * kBaseFrameLength);
    const int32_t N = channel_.FrameLength();
    if (!calculator_.Configure(buffer.Length(), N, channel_.Overlap())) return;
    const int32_t half = N / 2;
    tSmartBuffer& frame = channel_.Frame();

    for (int32_t k = 1; k <= calculator_.FrameCount(); ++k) {
      channel_.LoadFrame(calculator_, k, buffer);
      float* left = frame.Data(0);
      float* right = frame.Data(1);
      RealFFT(left, half, +1);
      RealFFT(right, half, +1);
      stage.ProcessSpectra(left, right, N, settings);
      RealFFT(left, half, -1);
      RealFFT(right, half, -1);
      channel_.Scale(gain);
      channel_.StoreFrame(calculator_, k, buffer);
    }
  } catch (...) {
    // A failing stage: the rest of this buffer goes out as it stands.
  }
}

}  // namespace quellar
