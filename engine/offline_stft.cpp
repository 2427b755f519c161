/*
 * Turns a signal into overlapping windowed spectra, lets a filter replace them and overlap-adds
 * the result, over whole arrays or piece by piece. Both ways repeat one order: Analyse puts frame
 * t + reach into a ring of spectra, the filter runs on frame t, then Synthesise and AddFrame treat
 * one output channel at a time. They share the single scratch buffer_, so a channel must be added
 * before the next one is synthesised or another frame is analysed. A streamed run has to begin
 * with Start, which sets the filter, the sink and the counters that Push, Step and Finish work
 * from.
 */
#include "engine/offline_stft.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/fft.h"

namespace quellar {

namespace {

// Frames peaking above 2^kPeakExponent are scaled down to it: their spectra stay
// below 2^(kPeakExponent + log2 N), and sums of a few thousand of their powers
// below the float range.
constexpr int kPeakExponent = 40;

// Gives the power of two that brings a loud frame's peak into 2^39 up to, but not including, 2^40.
// A peak of 2^42 has ilogb 42, so the exponent is 3 and the scaled peak 2^39. An infinite peak
// gives 0, which means no scaling.
int ExponentOf(float peak) {
  if (!(peak > std::ldexp(1.0f, kPeakExponent)) || !std::isfinite(peak)) return 0;
  return std::ilogb(peak) + 1 - kPeakExponent;
}

}  // namespace

tOfflineSpectra::tOfflineSpectra(int frameLength, int inputChannels, int outputChannels, int reach)
    : n_(frameLength),
      inputs_(inputChannels),
      outputs_(outputChannels),
      reach_(std::max(0, reach)),
      slots_(2 * reach_ + 1),
      window_(static_cast<size_t>(frameLength)),
      buffer_(static_cast<size_t>(frameLength) + 2),
      ring_(static_cast<size_t>(slots_ * inputChannels), std::vector<std::complex<float>>(size_t(frameLength / 2 + 1))),
      exponents_(static_cast<size_t>(slots_)),
      result_(static_cast<size_t>(outputChannels), std::vector<std::complex<float>>(size_t(frameLength / 2 + 1))),
      history_(static_cast<size_t>(inputChannels),
               std::vector<float>(static_cast<size_t>(reach_ * (frameLength / 4) + frameLength))),
      pending_(static_cast<size_t>(outputChannels), std::vector<float>(static_cast<size_t>(frameLength))) {
  PrepareFFT(frameLength);
  // The squared window is 0 at j = 0, 1/2 at N/4 and 1 at N/2, so four frames a quarter apart sum
  // to 0 + 1/2 + 1 + 1/2 = 2, the factor AddFrame divides out.
  for (int j = 0; j < n_; ++j)
    window_[size_t(j)] = static_cast<float>(std::sqrt(0.5 - 0.5 * std::cos(2 * std::numbers::pi * j / n_)));
  // These pointers are taken once and stay valid because the vectors behind them are never
  // resized; Step shifts their contents in place.
  for (auto& r : result_) resultPtrs_.push_back(r.data());
  for (auto& h : history_) historyPtrs_.push_back(h.data());
  takeIn_.resize(history_.size());
  takeOut_.resize(pending_.size());
}

// Rounds (samples + N - hop) / hop up, which counts the frames that start before the signal's end.
// For N = 8, hop 2 and 5 samples that is (5 + 6 + 1) / 2 = 6: frame 5 starts at sample 4, the last
// one, and frame 6 would start at 6.
int64_t tOfflineSpectra::FrameCount(int64_t samples) const {
  const int64_t hop = Hop();
  return samples <= 0 ? 0 : (samples + n_ - hop + hop - 1) / hop;
}

const std::complex<float>* tOfflineSpectra::Spectrum(int64_t u, int channel) const {
  return ring_[static_cast<size_t>(Slot(u) * inputs_ + channel)].data();
}

int tOfflineSpectra::Exponent(int64_t u) const { return exponents_[static_cast<size_t>(Slot(u))]; }

// `offset` lets one routine serve both callers: Run passes 0 for whole arrays, while Step passes
// minus the start of its history, so that signal sample s is read at s - FrameStart(next_).
void tOfflineSpectra::Analyse(const float* const* in, int64_t offset, int64_t samples, int64_t frame) {
  const int64_t slot = Slot(frame);
  const int64_t start = frame * Hop() - (n_ - Hop());
  const bool inside = frame >= 0 && frame < FrameCount(samples);
  const int64_t from = std::max<int64_t>(0, -start), to = std::min<int64_t>(n_, samples - start);
  float peak = 0.0f;
  if (inside)
    for (int ch = 0; ch < inputs_; ++ch)
      for (int64_t j = from; j < to; ++j) peak = std::max(peak, std::fabs(in[ch][offset + start + j]));
  // The peak is taken over all input channels, so they share one exponent and keep their relative
  // levels in the filter.
  const int exponent = ExponentOf(peak);
  exponents_[size_t(slot)] = exponent;
  const float down = std::ldexp(1.0f, -exponent);
  for (int ch = 0; ch < inputs_; ++ch) {
    std::complex<float>* spectrum = ring_[static_cast<size_t>(slot * inputs_ + ch)].data();
    // The slot still holds an older frame's spectrum, so a frame outside the signal has to be
    // zeroed explicitly.
    if (!inside) {
      std::fill(spectrum, spectrum + Bins(), std::complex<float>());
      continue;
    }
    const float* x = in[ch] + (offset + start);
    std::fill(buffer_.begin(), buffer_.end(), 0.0f);
    if (exponent == 0)
      for (int64_t j = from; j < to; ++j) buffer_[size_t(j)] = x[j] * window_[size_t(j)];
    else
      for (int64_t j = from; j < to; ++j) buffer_[size_t(j)] = x[j] * down * window_[size_t(j)];
    RealFFT(buffer_.data(), n_ / 2, +1);
    UnpackNyquist(buffer_.data(), n_);
    for (int k = 0; k < Bins(); ++k) spectrum[k] = {buffer_[size_t(2 * k)], buffer_[size_t(2 * k + 1)]};
  }
}

// Leaves N time samples in buffer_, neither windowed nor scaled; AddFrame does both.
void tOfflineSpectra::Synthesise(int channel) {
  const std::complex<float>* s = result_[size_t(channel)].data();
  for (int k = 0; k < Bins(); ++k) {
    buffer_[size_t(2 * k)] = s[k].real();
    buffer_[size_t(2 * k + 1)] = s[k].imag();
  }
  PackNyquist(buffer_.data(), n_);
  RealFFT(buffer_.data(), n_ / 2, -1);
}

void tOfflineSpectra::AddFrame(float* out, int64_t from, int64_t to, int exponent) const {
  // 1/2 for the window's overlap (the squared windows sum to 2), 1/(N/2) for the transform.
  const float scale = 1.0f / static_cast<float>(n_);
  if (exponent == 0) {
    for (int64_t j = from; j < to; ++j) out[j] += buffer_[size_t(j)] * window_[size_t(j)] * scale;
    return;
  }
  // A finite float peak lies below 2^128, so the exponent is at most 88 and 2^88 still fits a
  // float. The product may overflow to infinity, which the clamp turns into the largest float.
  const float up = std::ldexp(1.0f, exponent);
  for (int64_t j = from; j < to; ++j)
    out[j] = std::clamp(out[j] + buffer_[size_t(j)] * window_[size_t(j)] * scale * up, -FLT_MAX, FLT_MAX);
}

void tOfflineSpectra::Run(const float* const* in, int64_t samples, float* const* out, IOfflineFrameFilter& filter,
                          void (*progress)(void*, int64_t), void* context) {
  // AddFrame only accumulates, so the outputs start from zero. This happens before any input is
  // read, so the outputs must not share memory with the inputs.
  for (int ch = 0; ch < outputs_; ++ch) std::fill(out[ch], out[ch] + std::max<int64_t>(samples, 0), 0.0f);
  const int64_t frames = FrameCount(samples);
  const int64_t hop = Hop();
  // Fills all but the newest slot for frame 0. With reach 2, frames -2 .. 1 are analysed here and
  // frame 2 at t = 0; at t = 1, frame 3 falls on slot 3, which held frame -2, no longer needed.
  for (int64_t u = -reach_; u < reach_; ++u) Analyse(in, 0, samples, u);
  for (int64_t t = 0; t < frames; ++t) {
    Analyse(in, 0, samples, t + reach_);
    filter.Filter(t, *this, resultPtrs_.data());
    const int64_t start = t * hop - (n_ - hop);
    const int64_t from = std::max<int64_t>(0, -start), to = std::min<int64_t>(n_, samples - start);
    for (int ch = 0; ch < outputs_; ++ch) {
      Synthesise(ch);
      AddFrame(out[ch] + start, from, to, Exponent(t));
    }
    // The last report equals `samples`, because frames * hop is never less than the signal's
    // length.
    if (progress && ((t + 1) % 64 == 0 || t + 1 == frames)) progress(context, std::min(samples, (t + 1) * hop));
  }
}

// Streaming. history_ holds the input from FrameStart(next_) on: frame next_ + reach,
// the one analysed before next_ is filtered, begins reach hops in. pending_ holds
// the output from FrameStart(next_) on; the frames before next_ are added in, so its
// first hop is final once next_ is. The steps before frame 0 analyse the frames that
// Run analyses ahead of it.
void tOfflineSpectra::Start(IOfflineFrameFilter& filter, IOfflineSink& sink) {
  filter_ = &filter;
  sink_ = &sink;
  // Step analyses reach frames ahead of next_, so beginning at -2 * reach makes the first analysed
  // frame -reach, as in Run. With reach 2, steps -4 .. -1 analyse frames -2 .. 1 and filter
  // nothing.
  next_ = -2 * static_cast<int64_t>(reach_);
  pushed_ = 0;
  total_ = -1;
  for (auto& h : history_) std::fill(h.begin(), h.end(), 0.0f);
  for (auto& p : pending_) std::fill(p.begin(), p.end(), 0.0f);
}

bool tOfflineSpectra::Step() {
  const int64_t t = next_, hop = Hop(), start = FrameStart(t);
  // Before Finish the frame analysed lies within what was pushed; samples at or past
  // the end are zeros in history_.
  const int64_t known = total_ >= 0 ? total_ : pushed_;
  Analyse(historyPtrs_.data(), -start, known, t + reach_);
  bool ok = true;
  if (t >= 0) {
    filter_->Filter(t, *this, resultPtrs_.data());
    for (int ch = 0; ch < outputs_; ++ch) {
      Synthesise(ch);
      // The full window is added, even where it lies outside the signal; the range handed to the
      // sink below leaves those samples out.
      AddFrame(pending_[size_t(ch)].data(), 0, n_, Exponent(t));
    }
    // Later frames start at least a hop further on, so only the first hop is final. With N = 8,
    // frame 0 starts at -6 and hands on nothing, while frame 3 starts at 0 and hands on samples 0
    // and 1.
    const int64_t from = std::max<int64_t>(start, 0), to = std::min(start + hop, known);
    if (to > from) {
      for (int ch = 0; ch < inputs_; ++ch) takeIn_[size_t(ch)] = history_[size_t(ch)].data() + (from - start);
      for (int ch = 0; ch < outputs_; ++ch) takeOut_[size_t(ch)] = pending_[size_t(ch)].data() + (from - start);
      ok = sink_->Take(from, takeIn_.data(), takeOut_.data(), to - from);
    }
  }
  // The shift also happens when the sink has refused, so both buffers stay aligned with next_. The
  // freed hop of history_ must be zero to stand for samples past the end, that of pending_ because
  // AddFrame adds to it.
  for (auto& h : history_) {
    std::memmove(h.data(), h.data() + hop, (h.size() - size_t(hop)) * sizeof(float));
    std::fill(h.end() - hop, h.end(), 0.0f);
  }
  for (auto& p : pending_) {
    std::memmove(p.data(), p.data() + hop, (p.size() - size_t(hop)) * sizeof(float));
    std::fill(p.end() - hop, p.end(), 0.0f);
  }
  ++next_;
  return ok;
}

bool tOfflineSpectra::Push(const float* const* in, int64_t count) {
  const auto span = static_cast<int64_t>(history_[0].size());
  for (int64_t done = 0;;) {
    const int64_t base = FrameStart(next_);
    // base + span is the end of frame next_ + reach, so a step runs as soon as that frame is
    // complete. Stepping comes before copying because it frees the hop of history_ that the next
    // samples go into.
    if (base + span <= pushed_) {
      if (!Step()) return false;
      continue;
    }
    if (done == count) return true;
    const int64_t n = std::min(base + span - pushed_, count - done);
    for (int ch = 0; ch < inputs_; ++ch)
      std::copy(in[ch] + done, in[ch] + done + n, history_[size_t(ch)].begin() + (pushed_ - base));
    pushed_ += n;
    done += n;
  }
}

bool tOfflineSpectra::Finish() {
  // Fixing total_ makes Step treat the zeros behind the last sample as the end of the signal, so
  // the remaining frames can run without further input.
  total_ = pushed_;
  const int64_t frames = FrameCount(total_);
  while (next_ < frames)
    if (!Step()) return false;
  return true;
}

}  // namespace quellar
