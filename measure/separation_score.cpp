/*
 * Scores an output against its target by projection, and builds reference separations by masking
 * the mix of known stems in the frequency domain. Both reference functions share one helper, which
 * feeds the stems to the transform as four input channels and collects two; a flag picks a mask
 * per channel or a single mid mask. Signals of unequal length are handled over the shorter one's
 * frames.
 */
#include "measure/separation_score.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "engine/offline_stft.h"

namespace demo {

double SiSdrDb(const tStereo& target, const tStereo& output) {
  const size_t n = std::min(target.Frames(), output.Frames());
  double ty = 0, tt = 0;
  for (size_t i = 0; i < n; ++i) {
    ty += double(target.left[i]) * output.left[i] + double(target.right[i]) * output.right[i];
    tt += double(target.left[i]) * target.left[i] + double(target.right[i]) * target.right[i];
  }
  if (tt <= 0) return -100.0;
  // The least-squares gain makes the score blind to level: one frame with target 1, 1 and output
  // 2, 2 gives ty = 4, tt = 2, a = 2 and no error, hence +100 dB.
  const double a = ty / tt;
  double signal = 0, error = 0;
  for (size_t i = 0; i < n; ++i) {
    for (const auto& [t, y] : {std::pair{target.left[i], output.left[i]}, std::pair{target.right[i], output.right[i]}}) {
      const double s = a * t;
      signal += s * s;
      error += (s - y) * (s - y);
    }
  }
  // Tested before the error: a silent output makes both sums zero and must score -100, not +100.
  if (signal <= 0) return -100.0;
  if (error <= 0) return 100.0;
  return std::clamp(10 * std::log10(signal / error), -100.0, 100.0);
}

namespace {

// Inputs: voice left, voice right, music left, music right; outputs: the masked mix per channel.
class tOracleFilter final : public quellar::IOfflineFrameFilter {
 public:
  tOracleFilter(int bins, bool mid) : bins_(bins), mid_(mid) {}
  void Filter(int64_t t, const quellar::tOfflineSpectra& spectra, std::complex<float>* const* out) override {
    if (mid_) {
      for (int k = 0; k < bins_; ++k) {
        const std::complex<float> v = 0.5f * (spectra.Spectrum(t, 0)[k] + spectra.Spectrum(t, 1)[k]);
        const std::complex<float> m = 0.5f * (spectra.Spectrum(t, 2)[k] + spectra.Spectrum(t, 3)[k]);
        const float pv = std::norm(v), pm = std::norm(m);
        out[0][k] = out[1][k] = (pv / (pv + pm + 1e-30f)) * (v + m);
      }
      return;
    }
    for (int ch = 0; ch < 2; ++ch) {
      const std::complex<float>* v = spectra.Spectrum(t, ch);
      const std::complex<float>* m = spectra.Spectrum(t, 2 + ch);
      for (int k = 0; k < bins_; ++k) {
        const float pv = std::norm(v[k]), pm = std::norm(m[k]);
        // With v = 3 and m = 1 the mask is 9 / 10 and the output 3.6. The tiny term keeps a silent
        // bin from dividing zero by zero.
        out[ch][k] = (pv / (pv + pm + 1e-30f)) * (v[k] + m[k]);
      }
    }
  }

 private:
  int bins_;
  bool mid_;
};

tStereo Oracle(const tStereo& voice, const tStereo& music, int frameLength, bool mid) {
  const size_t n = std::min(voice.Frames(), music.Frames());
  tStereo out(n);
  quellar::tOfflineSpectra spectra(frameLength, 4, 2, 0);
  tOracleFilter filter(spectra.Bins(), mid);
  // The order is fixed by the filter, which reads voice from channels 0 and 1 and music from 2 and
  // 3.
  const float* in[] = {voice.left.data(), voice.right.data(), music.left.data(), music.right.data()};
  float* outs[] = {out.left.data(), out.right.data()};
  spectra.Run(in, static_cast<int64_t>(n), outs, filter);
  return out;
}

}  // namespace

tStereo OracleVoice(const tStereo& voice, const tStereo& music, int frameLength) {
  return Oracle(voice, music, frameLength, false);
}

tStereo OracleMidVoice(const tStereo& voice, const tStereo& music, int frameLength) {
  return Oracle(voice, music, frameLength, true);
}

}  // namespace demo
