// quellar-voice-features: what the voice network is trained on, computed by the
// engine's own code so that training sees exactly what the renderer will.
//
//   quellar-voice-features OUT RATE VOICE MUSIC
//
// VOICE and MUSIC are raw 32-bit float stereo stems (interleaved, native order) of
// the same length at RATE; the mix is their sum. OUT gets, all little-endian:
//   "QVF1", int32 bins, bands, frames;
//   per bin: int32 band below, float32 weight of the band above (the mask's
//   interpolation, engine/voice_features.h);
//   per frame: float32 inputs[3 * bands], then float32 per bin: the cues zs, zr, zp,
//   the target share T = clamp(sum over channels of Re(V X*) / sum of |X|^2, 0, 1)
//   (the mask that best turns the mix X into the voice V), and the weight
//   sum of |X|^2 (the squared error of a mask m costs about W (m - T)^2).
#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/frame_length.h"
#include "engine/voice_frame_analysis.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "quellar-voice-features: " << message << '\n';
  return 1;
}

std::vector<float> ReadFloats(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  *ok = static_cast<bool>(in);
  if (!*ok) return {};
  const auto bytes = static_cast<size_t>(in.tellg());
  std::vector<float> data(bytes / sizeof(float));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size() * sizeof(float)));
  *ok = static_cast<bool>(in) && bytes % (2 * sizeof(float)) == 0;
  return data;
}

class tWriter final : public quellar::IOfflineFrameFilter {
 public:
  tWriter(float rate, int frameLength, std::ofstream& out)
      : analysis_(rate, frameLength),
        out_(out),
        inputs_(3 * quellar::kVoiceBands),
        cues_(5, std::vector<float>(static_cast<size_t>(analysis_.Bins()))) {}

  const quellar::tVoiceFrameAnalysis& Analysis() const { return analysis_; }

  void Filter(int64_t t, const quellar::tOfflineSpectra& spectra, std::complex<float>* const* out) override {
    analysis_.Analyse(t, spectra, inputs_.data(), cues_[0].data(), cues_[1].data(), cues_[2].data());
    const std::complex<float>* x[] = {spectra.Spectrum(t, 0), spectra.Spectrum(t, 1)};
    const std::complex<float>* v[] = {spectra.Spectrum(t, 2), spectra.Spectrum(t, 3)};
    for (int k = 0; k < analysis_.Bins(); ++k) {
      float cross = 0.0f, power = 0.0f;
      for (int ch = 0; ch < 2; ++ch) {
        cross += x[ch][k].real() * v[ch][k].real() + x[ch][k].imag() * v[ch][k].imag();
        power += std::norm(x[ch][k]);
      }
      cues_[3][size_t(k)] = power > 0.0f ? std::clamp(cross / power, 0.0f, 1.0f) : 0.0f;
      cues_[4][size_t(k)] = power;
    }
    Write(inputs_);
    for (const auto& cue : cues_) Write(cue);
    std::fill(out[0], out[0] + analysis_.Bins(), std::complex<float>());
  }

  template <class T>
  void Write(const std::vector<T>& values) {
    out_.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
  }

 private:
  quellar::tVoiceFrameAnalysis analysis_;
  std::ofstream& out_;
  std::vector<float> inputs_;
  std::vector<std::vector<float>> cues_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: quellar-voice-features OUT RATE VOICE MUSIC\n";
    return 2;
  }
  const float rate = std::strtof(argv[2], nullptr);
  if (!(rate >= 8000.0f && rate <= 384000.0f)) return Fail(std::string("bad rate '") + argv[2] + "'");
  bool okVoice = false, okMusic = false;
  const std::vector<float> voice = ReadFloats(argv[3], &okVoice), music = ReadFloats(argv[4], &okMusic);
  if (!okVoice || !okMusic) return Fail("cannot read the stems as raw float stereo");
  if (voice.size() != music.size()) return Fail("the stems differ in length");
  const auto frames = static_cast<int64_t>(voice.size() / 2);
  // Planar: the mix's two channels, then the voice's.
  std::vector<std::vector<float>> planar(4, std::vector<float>(static_cast<size_t>(frames)));
  for (int64_t i = 0; i < frames; ++i)
    for (size_t ch = 0; ch < 2; ++ch) {
      const auto at = static_cast<size_t>(2 * i) + ch;
      planar[ch][size_t(i)] = voice[at] + music[at];
      planar[2 + ch][size_t(i)] = voice[at];
    }
  const int n = quellar::SeparatorFrameLength(rate);
  std::ofstream out(argv[1], std::ios::binary);
  if (!out) return Fail(std::string("cannot write ") + argv[1]);
  tWriter writer(rate, n, out);
  quellar::tOfflineSpectra spectra(n, 4, 1, writer.Analysis().Reach());
  const int32_t header[] = {writer.Analysis().Bins(), quellar::kVoiceBands,
                            static_cast<int32_t>(spectra.FrameCount(frames))};
  out.write("QVF1", 4);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  std::vector<int32_t> below;
  std::vector<float> above;
  writer.Analysis().Features().Interpolation(&below, &above);
  writer.Write(below);
  writer.Write(above);
  std::vector<float> discard(static_cast<size_t>(frames));
  float* outs[] = {discard.data()};
  const float* ins[] = {planar[0].data(), planar[1].data(), planar[2].data(), planar[3].data()};
  spectra.Run(ins, frames, outs, writer);
  out.flush();
  if (!out) return Fail(std::string("cannot write ") + argv[1]);
  return 0;
}
