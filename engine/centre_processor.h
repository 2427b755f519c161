// Spectral centre-channel processor: decides per frequency bin whether the left
// and right components agree in level and phase (the centre of the stereo
// image), then removes the common part of centre bins (Remove mode) or keeps
// only it and silences every other bin (Isolate mode). The cepstral lifter
// runs between the analysis and the apply pass when it is enabled.
//
// Contract:
// - Input and output: the packed half-spectra (see fft.h) of one frame of the
//   left and the right channel, processed in place. Each array needs N + 2
//   floats: elements N and N + 1 hold the Nyquist bin while the frame is
//   unpacked and keep those values afterwards.
// - N: a power of two, 2 .. kMaxLength. Any other N leaves both arrays untouched.
// - Bins 1 .. N/2 - 1 are judged and changed; DC and Nyquist are changed only by
//   the lifter.
// - Scaling: none; gains lie in 0 .. 1.
// - Latency: none. Only the profile tables (and their key) outlive a frame.
// - Settings: physical units (see frame_settings.h).
// - Real time: ProcessSpectra allocates nothing once ReserveLifter(N) has run
//   for the largest N, locks nothing and never throws.
// - Slices: the frame's work comes in slices of similar cost (a slice of a
//   per-bin pass covers kBinsPerSlice bins, a transform is one slice), so that
//   the pipeline can spread a frame over host calls. ProcessSpectra runs them
//   all; the per-frame values are taken in slice 0 and kept until the last.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/frame_length.h"
#include "engine/frame_settings.h"
#include "engine/frame_stage.h"
#include "engine/lifter.h"

namespace quellar {

// Phase of (re, im) in (-pi, pi]; real parts below 1e-20 in magnitude count as +1e-20.
float PhaseOf(float re, float im);

// How far apart two phases are, as a share of pi: 0 .. 1 for phases from PhaseOf.
// |a - b| up to pi counts as it is, and above pi folded by pi (|a - b| - pi),
// except that past 1.5 pi the shorter way round through pi, 2 pi - |a - b|,
// counts: phases either side of +-pi are close. Differences beyond 2 pi are
// folded by pi into 0 .. pi (phases from PhaseOf pass 2 pi only by the rounding of
// +-pi to float, and come out near 0); NaN for NaN or infinite ones.
float PhaseDistance(float a, float b);

class TCentreProcessor final : public IFrameStage {
 public:
  static constexpr int kMaxLength = kMaxFrameLength;
  static constexpr int kMaxBins = kMaxLength / 2;

  // Each instance has its own noise generator. The default seed is fixed, so
  // that the same input renders to the same output in every run and instance.
  TCentreProcessor();
  explicit TCentreProcessor(uint32_t seed);
  TCentreProcessor(const TCentreProcessor&) = delete;
  TCentreProcessor& operator=(const TCentreProcessor&) = delete;

  static constexpr int kBinsPerSlice = 256;

  // One frame: unpack, analyse, lifter, apply, pack.
  void ProcessSpectra(float* left, float* right, int N, const tFrameSettings& s) noexcept override;
  int SliceCount(int N, const tFrameSettings& s) const noexcept override;
  void ProcessSlice(int slice, float* left, float* right, int N, const tFrameSettings& s) noexcept override;
  // The noise generator starts over from its seed, as in a new processor.
  void Restart() noexcept override;

  // Rebuilds CentreTable and PhaseTable when N, the bin spacing, the band or a
  // profile differ from the values they were built for.
  void UpdateProfiles(int N, const tFrameSettings& s);

  // Grows LifterCurve to N + 4 floats when it holds fewer than N. Call it for the
  // largest N outside the audio thread so that frames never allocate. False when
  // N is out of range or the storage cannot be had; a frame then skips the lifter.
  bool ReserveLifter(int N) noexcept;

  // Observers, mainly for tests. Out-of-range bins read as 0 / false.
  int TrackedLag() const { return TrackedLagOfLastFrame; }  // -1: none or lifter off
  int LifterCapacity() const { return LifterCurveLen; }
  float CentreWeight(int k) const;
  float PhaseWeight(int k) const;
  bool IsCentre(int k) const;

 private:
  // The frame's values, taken once at its start.
  struct tFrameValues {
    bool valid = false;
    bool isolate = false;
    bool centre = false;
    bool lifter = false;
    float binHz = 0.0f;     // fs / N
    float width = 0.0f;     // CentreWidth, unscaled
    float phaseWin = 0.0f;  // radians
    float bassHz = 0.0f;
    float trebHz = 0.0f;
    float trackLowHz = 0.0f;

    float FrequencyOf(int k) const { return static_cast<float>(k * static_cast<double>(binHz)); }
  };

  void BeginFrame(float* left, float* right, int N, const tFrameSettings& s);
  void LifterSlice(int slice, float* left, float* right, int N);
  void EndFrame(float* left, float* right, int N);
  // Bin k's dry copy, band and level test (the gains with it): true when the bin's
  // phases decide whether it is centre.
  bool LevelsAgree(const float* left, const float* right, int k, const tFrameValues& v);
  void AnalysisPass(const float* left, const float* right, int begin, int end, const tFrameValues& v);
  void StoreDryBelow(const float* left, const float* right, int N, const tFrameValues& v);
  void ApplyPass(float* left, float* right, int N, const tFrameValues& v);
  void RestoreDryBelow(float* left, float* right, int N, const tFrameValues& v);

  tFrameValues Frame;
  tLifterFrame LifterFrame;

  // Per-bin arrays, indexed by bin k (1 <= k < N/2), sized for kMaxLength.
  std::vector<float> CentreTable;
  std::vector<float> PhaseTable;
  std::vector<uint8_t> BinIsCentre;
  std::vector<float> GainL;
  std::vector<float> GainR;
  std::vector<float> DryL;  // (re, im) of bin k at 2k, 2k + 1
  std::vector<float> DryR;

  // The values the tables were built for; N = -1 and profiles -1 match no frame.
  int KeyN = -1;
  float KeyBinHz = 0.0f;
  float KeyBassHz = 0.0f;
  float KeyTrebHz = 0.0f;
  float KeyCentreProfile = -1.0f;
  float KeyPhaseProfile = -1.0f;

  std::unique_ptr<float[]> LifterCurve;
  int LifterCurveLen = 0;
  int TrackedLagOfLastFrame = -1;
  uint32_t NoiseSeed;
  tLifterNoise Noise;
};

}  // namespace quellar
