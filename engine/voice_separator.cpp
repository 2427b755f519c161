/*
 * Scales both channels' spectra by one per-bin voice mask that a network helps to work out. After
 * Start, spectra_ calls Filter back frame by frame; Filter first feeds the analysis and the
 * network as far ahead as the network's reach, then builds the mask from the cues kept for its own
 * frame.
 */
#include "engine/voice_separator.h"

#include <algorithm>
#include <cmath>

namespace quellar {

namespace {

// With a reach of 4, filtering frame 10 needs frames 10 to 14 fed; modulo 5 they take slots 0 to 4
// without a clash.
int RingOf(const tVoiceNet& net) { return net.Reach() + 1; }

}  // namespace

tVoiceSeparator::tVoiceSeparator(float sampleRate, const tVoiceNet& model)
    : sampleRate_(sampleRate),
      net_(model),
      analysis_(sampleRate, SeparatorFrameLength(sampleRate)),
      spectra_(SeparatorFrameLength(sampleRate), 2, 2, analysis_.Reach() + model.Reach()),
      highBin_(analysis_.Bins() - 1),
      inputs_(static_cast<size_t>(3 * kVoiceBands)),
      mask_(static_cast<size_t>(analysis_.Bins())) {
  const auto ring = static_cast<size_t>(RingOf(model));
  for (auto* cue : {&zs_, &zr_, &zp_}) cue->assign(ring, std::vector<float>(static_cast<size_t>(analysis_.Bins())));
}

void tVoiceSeparator::SetBand(float lowHz, float highHz) {
  const float binHz = sampleRate_ / static_cast<float>(spectra_.FrameLength());
  const int bins = analysis_.Bins();
  // Rounds inward: with 10 Hz bins, 95 to 205 Hz keeps bins 10 to 20. The limits bins and -1 allow
  // an empty band.
  lowBin_ = std::clamp(static_cast<int>(std::ceil(lowHz / binHz)), 0, bins);
  highBin_ = std::clamp(static_cast<int>(std::floor(highHz / binHz)), -1, bins - 1);
}

void tVoiceSeparator::Start(IOfflineSink& sink) {
  analysis_.Restart();
  net_.Reset();
  fed_ = 0;
  spectra_.Start(*this, sink);
}

void tVoiceSeparator::Feed(const tOfflineSpectra& spectra) {
  const auto slot = static_cast<size_t>(fed_ % RingOf(net_));
  analysis_.Analyse(fed_, spectra, inputs_.data(), zs_[slot].data(), zr_[slot].data(), zp_[slot].data());
  ++fed_;
  net_.Push(inputs_.data());
}

void tVoiceSeparator::Filter(int64_t t, const tOfflineSpectra& spectra, std::complex<float>* const* out) {
  // Frames beyond the signal's end are zero spectra and are fed as such, so the
  // network's last outputs come without a separate flush.
  while (fed_ <= t + net_.Reach()) Feed(spectra);
  const auto slot = static_cast<size_t>(t % RingOf(net_));
  // The last Feed pushed frame t + Reach(), so Output() holds frame t, provided t rises by one
  // from 0 after Start.
  analysis_.Features().Mask(net_.Output(), zs_[slot].data(), zr_[slot].data(), zp_[slot].data(), mask_.data());
  const std::complex<float>* l = spectra.Spectrum(t, 0);
  const std::complex<float>* r = spectra.Spectrum(t, 1);
  for (int k = 0; k < analysis_.Bins(); ++k) {
    const float m = k < lowBin_ || k > highBin_ ? 0.0f : mask_[size_t(k)];
    out[0][k] = m * l[k];
    out[1][k] = m * r[k];
  }
}

}  // namespace quellar
