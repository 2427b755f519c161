// The lifter's per-bin conversions and the centre analysis' phases on the batch
// functions of vector_math.h, against the same code on libm (the reference path):
// step by step within one float unit, whole frames and whole renders within
// 1e-6 of full scale, the random floor drawn in the same order, and the same bits
// from the scalar, SSE2 and AVX2 paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "centre_test_support.h"
#include "engine/audio_engine.h"
#include "engine/centre_processor.h"
#include "engine/fft.h"
#include "engine/lifter.h"
#include "engine/vector_math.h"
#include "pipeline_harness.h"
#include "platform/os/fpu_guard.h"
#include "core/parameter_units.h"

namespace quellar {
namespace {

using testing_support::ApplyEdgeRamps;
using testing_support::HarmonicSpectrum;
using testing_support::NoiseSpectrum;
using testing_support::PluginDefaults;
using testing_support::tGuardedFloats;

constexpr int kN = 4096;
constexpr double kFs = 44100.0;
constexpr double kTwoPi = 6.283185307179586;

// The processed output of the two paths may differ by this much of full scale
// (-120 dB).
constexpr double kFrameTolerance = 1e-6;
// Step by step, the paths' floats are equal but where the batch functions' last
// bits tip a rounding to float; in a frame's 4098 floats that is this rare.
constexpr int kRareFloats = 4;

const tVectorMathPath kFastPaths[] = {tVectorMathPath::Scalar, tVectorMathPath::Sse2, tVectorMathPath::Avx2};

// Puts back the best path at the end of each test.
class tLifterMath : public ::testing::Test {
 protected:
  void TearDown() override { SetVectorMathPathForTesting(BestVectorMathPath()); }
};

// Floats between a and b (0 for equal values or two NaNs).
int64_t FloatsApart(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  auto ordered = [](float x) {
    int32_t i;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? -static_cast<int64_t>(i & 0x7fffffff) : static_cast<int64_t>(i);
  };
  return std::llabs(ordered(a) - ordered(b));
}

// ---------------------------------------------------------------------------
// Time-domain frames.

// A stereo signal, sample by sample.
struct tSignal {
  const char* name;
  void (*make)(int count, double fs, std::vector<float>& left, std::vector<float>& right);
};

// A harmonic voice of pitch f0 with vibrato, harmonics falling as 1/h under a
// formant bump near 800 Hz.
double Voice(double t, double f0) {
  const double phase = kTwoPi * f0 * (t + 0.03 / (kTwoPi * 5.5) * std::sin(kTwoPi * 5.5 * t));
  double v = 0.0;
  for (int h = 1; h * f0 < 8000.0; ++h) {
    const double formant = 1.0 + 2.0 * std::exp(-std::pow((h * f0 - 800.0) / 300.0, 2.0));
    v += formant / h * std::sin(h * phase + 0.3 * h);
  }
  return v;
}

const tSignal kSignals[] = {
    // A centred tone over independent noise left and right.
    {"centred tone over noise",
     [](int count, double fs, std::vector<float>& l, std::vector<float>& r) {
       std::mt19937 gen(17);
       std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
       for (int i = 0; i < count; ++i) {
         const float tone = static_cast<float>(0.4 * std::sin(kTwoPi * 220.0 * i / fs));
         l[i] = tone + noise(gen);
         r[i] = tone + noise(gen);
       }
     }},
    // Like the demo's song: a voice in the centre, a bass and a plucked part
    // panned to either side, hiss; silence for its first fifth, so that whole
    // frames draw the random floor.
    {"voice in a mix, after silence",
     [](int count, double fs, std::vector<float>& l, std::vector<float>& r) {
       std::mt19937 gen(23);
       std::uniform_real_distribution<float> hiss(-0.01f, 0.01f);
       for (int i = 0; i < count; ++i) {
         if (i < count / 5) {
           l[i] = r[i] = 0.0f;
           continue;
         }
         const double t = i / fs;
         const double voice = 0.08 * Voice(t, 196.0 + 20.0 * std::floor(t * 2.0));
         const double bass = 0.2 * std::sin(kTwoPi * 98.0 * t) + 0.05 * std::sin(kTwoPi * 196.0 * t);
         const double pluckT = std::fmod(t, 0.25);
         const double pluck = 0.15 * std::exp(-12.0 * pluckT) * std::sin(kTwoPi * 587.33 * t);
         l[i] = static_cast<float>(voice + 0.8 * bass + 0.3 * pluck) + hiss(gen);
         r[i] = static_cast<float>(voice + 0.3 * bass + 0.8 * pluck) + hiss(gen);
       }
     }},
};

// The windowed frame at `start` of a signal, forward-transformed: N + 2 floats.
std::vector<float> SpectrumAt(const std::vector<float>& x, int start, int N) {
  std::vector<float> frame(x.begin() + start, x.begin() + start + N);
  ApplyEdgeRamps(frame, N / 16);
  frame.resize(N + 2, 0.0f);
  RealFFT(frame.data(), N / 2, +1);
  return frame;
}

// A packed spectrum back to the time domain, at the input's scale.
std::vector<float> TimeDomain(std::vector<float> spectrum, int N) {
  RealFFT(spectrum.data(), N / 2, -1);
  for (float& v : spectrum) v *= 2.0f / static_cast<float>(N);
  spectrum.resize(N);
  return spectrum;
}

struct tFrameOutput {
  std::vector<std::vector<float>> left, right;  // per frame, in the time domain
  std::vector<int> lags;
  std::vector<std::vector<uint8_t>> centre;  // IsCentre per bin, per frame
};

// Consecutive frames (hop N/4) of `signal` through one processor on `path`.
tFrameOutput ProcessFrames(const tSignal& signal, tVectorMathPath path, const tFrameSettings& s, int frames) {
  EXPECT_TRUE(SetVectorMathPathForTesting(path));
  const int hop = kN / 4;
  const int count = kN + hop * (frames - 1);
  std::vector<float> l(count), r(count);
  signal.make(count, kFs, l, r);
  auto proc = std::make_unique<TCentreProcessor>(99u);
  proc->ReserveLifter(kN);
  tFrameOutput out;
  for (int f = 0; f < frames; ++f) {
    std::vector<float> left = SpectrumAt(l, f * hop, kN), right = SpectrumAt(r, f * hop, kN);
    proc->ProcessSpectra(left.data(), right.data(), kN, s);
    out.left.push_back(TimeDomain(left, kN));
    out.right.push_back(TimeDomain(right, kN));
    out.lags.push_back(proc->TrackedLag());
    std::vector<uint8_t> centre(kN / 2);
    for (int k = 0; k < kN / 2; ++k) centre[k] = proc->IsCentre(k);
    out.centre.push_back(centre);
  }
  return out;
}

double LargestDifference(const tFrameOutput& a, const tFrameOutput& b) {
  double worst = 0.0;
  for (size_t f = 0; f < a.left.size(); ++f) {
    for (int i = 0; i < kN; ++i) {
      worst = std::max(worst, std::fabs(static_cast<double>(a.left[f][i]) - b.left[f][i]));
      worst = std::max(worst, std::fabs(static_cast<double>(a.right[f][i]) - b.right[f][i]));
    }
  }
  return worst;
}

// ---------------------------------------------------------------------------
// The conversions step by step.

TEST_F(tLifterMath, ToLogPolarIsWithinOneFloatOfTheReferenceAndDrawsTheFloorInOrder) {
  const tLifterFrame f = MakeLifterFrame(PluginDefaults(false, true), kN);
  struct tCase {
    const char* name;
    tGuardedFloats spectrum;
  };
  std::vector<tCase> cases;
  cases.push_back({"noise with silent stretches", NoiseSpectrum(kN, 3)});
  for (int k = 200; k < 420; ++k) {  // across the tilt band's end and a batch boundary
    if (k % 50 < 30) cases.back().spectrum[2 * k] = cases.back().spectrum[2 * k + 1] = 0.0f;
  }
  cases.push_back({"harmonic tone", HarmonicSpectrum(kN, kFs, 220.0)});
  cases.push_back({"silence", tGuardedFloats(kN + 2)});
  // Bins with parts that overflow the power, infinities and NaNs.
  cases.push_back({"extremes", NoiseSpectrum(kN, 4)});
  for (int k = 10; k < 2000; k += 97) {
    const float kinds[] = {3e38f, -INFINITY, NAN, 1e-40f, -0.0f};
    cases.back().spectrum[2 * k + (k & 1)] = kinds[(k / 97) % 5];
  }
  for (tCase& c : cases) {
    UnpackNyquist(c.spectrum.data(), kN);
    ASSERT_TRUE(SetVectorMathPathForTesting(tVectorMathPath::Reference));
    std::vector<float> want = c.spectrum.Copy();
    tLifterNoise wantNoise(5u);
    SpectrumToLogPolar(want.data(), f, wantNoise);
    for (tVectorMathPath path : kFastPaths) {
      if (!SetVectorMathPathForTesting(path)) continue;
      SCOPED_TRACE(std::string(c.name) + " on " + VectorMathPathName(path));
      // In the engine's slices, one channel after the other on one generator.
      std::vector<float> got = c.spectrum.Copy();
      tLifterNoise noise(5u);
      for (int begin = 0; begin <= kN / 2; begin += TCentreProcessor::kBinsPerSlice) {
        SpectrumToLogPolar(got.data(), f, noise, begin, begin + TCentreProcessor::kBinsPerSlice);
      }
      EXPECT_EQ(noise, wantNoise);  // as many draws
      int differ = 0;
      for (int i = 0; i < kN + 2; ++i) {
        ASSERT_LE(FloatsApart(got[i], want[i]), 1) << "float " << i;
        differ += got[i] != want[i] && !(std::isnan(got[i]) && std::isnan(want[i]));
      }
      EXPECT_LE(differ, kRareFloats);
    }
  }
}

TEST_F(tLifterMath, ToSpectrumIsWithinOneFloatOfTheReference) {
  // Log magnitudes and phases as the cepstrum gives them back: near the input's,
  // and beyond +-pi where the lifter moved them; also ones that over- and
  // underflow, infinities and NaNs.
  const tLifterFrame f = MakeLifterFrame(PluginDefaults(false, true), kN);
  std::mt19937 gen(8);
  std::uniform_real_distribution<float> logMagnitude(-25.0f, 5.0f), phase(-40.0f, 40.0f);
  std::vector<float> logPolar(kN + 2);
  for (int k = 0; k <= kN / 2; ++k) {
    logPolar[2 * k] = logMagnitude(gen);
    logPolar[2 * k + 1] = k % 3 ? phase(gen) : phase(gen) / 10.0f;
  }
  const float extremes[] = {100.0f, -120.0f, 3e38f, -3e38f, INFINITY, -INFINITY, NAN, 7e4f, -1e9f, 0.0f, -0.0f};
  for (int k = 5, e = 0; k <= kN / 2; k += 61, ++e) logPolar[2 * k + (e & 1)] = extremes[e % 11];
  ASSERT_TRUE(SetVectorMathPathForTesting(tVectorMathPath::Reference));
  std::vector<float> want = logPolar;
  LogPolarToSpectrum(want.data(), f);

  // The reference rounds e^m cos(phi) and e^m sin(phi) to float before it takes
  // the tilt out (an optimiser that keeps the double product gets it wrong).
  for (int64_t k = f.i0; k <= f.i1; ++k) {
    const double m = std::exp(static_cast<double>(logPolar[2 * k]));
    const volatile float re = static_cast<float>(m * std::cos(static_cast<double>(logPolar[2 * k + 1])));
    const volatile float im = static_cast<float>(m * std::sin(static_cast<double>(logPolar[2 * k + 1])));
    const double t = TiltAt(f, k);
    ASSERT_EQ(want[2 * k], static_cast<float>(re / t)) << "bin " << k;
    ASSERT_EQ(want[2 * k + 1], static_cast<float>(im / t)) << "bin " << k;
  }

  for (tVectorMathPath path : kFastPaths) {
    if (!SetVectorMathPathForTesting(path)) continue;
    SCOPED_TRACE(VectorMathPathName(path));
    std::vector<float> got = logPolar;
    for (int begin = 0; begin <= kN / 2; begin += TCentreProcessor::kBinsPerSlice) {
      LogPolarToSpectrum(got.data(), f, begin, begin + TCentreProcessor::kBinsPerSlice);
    }
    int differ = 0;
    for (int i = 0; i < kN + 2; ++i) {
      ASSERT_LE(FloatsApart(got[i], want[i]), 1) << "float " << i;
      differ += got[i] != want[i] && !(std::isnan(got[i]) && std::isnan(want[i]));
    }
    EXPECT_LE(differ, kRareFloats);
  }
}

// ---------------------------------------------------------------------------
// Whole frames.

TEST_F(tLifterMath, ProcessedFramesStayWithin1e6OfTheReference) {
  const struct {
    const char* name;
    bool isolate, lifter;
  } modes[] = {{"Remove + lifter", false, true}, {"Isolate + lifter", true, true}, {"Remove", false, false}};
  for (const tSignal& signal : kSignals) {
    for (const auto& mode : modes) {
      const tFrameSettings s = PluginDefaults(mode.isolate, mode.lifter);
      const tFrameOutput want = ProcessFrames(signal, tVectorMathPath::Reference, s, 12);
      const tFrameOutput got = ProcessFrames(signal, BestVectorMathPath(), s, 12);
      SCOPED_TRACE(std::string(signal.name) + ", " + mode.name);
      EXPECT_LE(LargestDifference(got, want), kFrameTolerance);
      EXPECT_EQ(got.lags, want.lags);
      EXPECT_EQ(got.centre, want.centre);
    }
  }
}

TEST_F(tLifterMath, EveryFastPathGivesTheSameFrames) {
  const tFrameSettings s = PluginDefaults(false, true);
  for (const tSignal& signal : kSignals) {
    const tFrameOutput scalar = ProcessFrames(signal, tVectorMathPath::Scalar, s, 6);
    for (tVectorMathPath path : {tVectorMathPath::Sse2, tVectorMathPath::Avx2}) {
      if (!SetVectorMathPathForTesting(path)) continue;
      const tFrameOutput got = ProcessFrames(signal, path, s, 6);
      SCOPED_TRACE(std::string(signal.name) + " on " + VectorMathPathName(path));
      for (size_t frame = 0; frame < got.left.size(); ++frame) {
        ASSERT_EQ(got.left[frame], scalar.left[frame]) << "frame " << frame;
        ASSERT_EQ(got.right[frame], scalar.right[frame]) << "frame " << frame;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The centre analysis' phases at the cut.

// Bins whose left and right phases lie either side of +-pi, |a - b| near 2 pi,
// where a batch path's phases may be a float off the reference's: every path
// judges them as the reference does, centre when they are close the way round
// through pi. The pairs sit among noise bins, most of whose levels disagree, so
// that the batches gather them from scattered places.
TEST_F(tLifterMath, PathsAgreeOnBinsWhosePhasesLieEitherSideOfPi) {
  // Offsets from the cut: left pi - x, right -pi + y (and mirrored), with x + y
  // at least 0.0014 rad from the window's 0.0386 rad.
  const double offsets[] = {0.0, 1e-7, 3e-4, 0.003, 0.006, 0.02, 0.05};
  // (re, im) on the negative real axis and a hair either side of it.
  const float onTheCut[][2] = {{-1.0f, 0.0f},    {-1.0f, -0.0f},  {-1.0f, 1e-30f},
                               {-1.0f, -1e-30f}, {-1.0f, 1e-40f}, {-1.0f, -1e-40f}};
  tFrameSettings s = PluginDefaults();
  s.isolate = true;
  s.centreProfile = s.phaseProfile = 0.5f;  // weights of 1 throughout the band
  s.phaseWindow = static_cast<float>(M_PI / 256);
  const double window = M_PI * M_PI / 256;  // in radians

  tGuardedFloats left = NoiseSpectrum(kN, 61);
  tGuardedFloats right = NoiseSpectrum(kN, 62);
  std::vector<int> bins;
  std::vector<uint8_t> centre;
  int k = 20;  // 215 Hz, in the band
  auto place = [&](float reL, float imL, float reR, float imR, bool close) {
    left[2 * k] = reL;
    left[2 * k + 1] = imL;
    right[2 * k] = reR;
    right[2 * k + 1] = imR;
    bins.push_back(k);
    centre.push_back(close);
    k += 1 + static_cast<int>(bins.size() % 3);  // noise bins in between
  };
  for (double magnitude : {1.0, 1e-3, 40.0}) {
    for (double x : offsets) {
      for (double y : offsets) {
        const double a = M_PI - x, b = -M_PI + y;
        const auto re = [&](double p) { return static_cast<float>(magnitude * std::cos(p)); };
        const auto im = [&](double p) { return static_cast<float>(magnitude * std::sin(p)); };
        place(re(a), im(a), re(b), im(b), x + y < window);
        place(re(b), im(b), re(a), im(a), x + y < window);
      }
    }
  }
  for (const auto& l : onTheCut) {
    for (const auto& r : onTheCut) place(l[0], l[1], r[0], r[1], true);
  }
  ASSERT_LT(k, kN / 2);

  std::vector<std::vector<uint8_t>> verdicts;
  for (tVectorMathPath path :
       {tVectorMathPath::Reference, tVectorMathPath::Scalar, tVectorMathPath::Sse2, tVectorMathPath::Avx2}) {
    if (!SetVectorMathPathForTesting(path)) continue;
    SCOPED_TRACE(VectorMathPathName(path));
    auto proc = std::make_unique<TCentreProcessor>(3u);
    std::vector<float> l = left.Copy(), r = right.Copy();
    proc->ProcessSpectra(l.data(), r.data(), kN, s);
    std::vector<uint8_t> verdict(kN / 2);
    for (int bin = 0; bin < kN / 2; ++bin) verdict[bin] = proc->IsCentre(bin);
    for (size_t i = 0; i < bins.size(); ++i) {
      const int bin = bins[i];
      EXPECT_EQ(verdict[bin], centre[i]) << "bin " << bin << ": (" << left[2 * bin] << ", " << left[2 * bin + 1]
                                         << ") and (" << right[2 * bin] << ", " << right[2 * bin + 1] << ")";
    }
    if (!verdicts.empty()) {
      EXPECT_EQ(verdict, verdicts.front());  // the noise bins as well
    }
    verdicts.push_back(verdict);
  }
}

// ---------------------------------------------------------------------------
// Whole renders through the engine, as the plug-in runs it (exceptions masked,
// denormals flushed), in the host's blocks.

testing::tStereo Render(const tSignal& signal, float rate, double seconds, bool isolate, tVectorMathPath path) {
  EXPECT_TRUE(SetVectorMathPathForTesting(path));
  const int count = static_cast<int>(seconds * rate);
  testing::tStereo in{std::vector<float>(count), std::vector<float>(count)};
  signal.make(count, rate, in.left, in.right);
  tParameterValues v;
  v[kEnableLifter] = 1.0f;
  v[kIsolate] = isolate ? 1.0f : 0.0f;
  const tFrameSettings s = FrameSettingsOf(v, rate);
  os::tFpuGuard fpu;
  TAudioEngine engine(rate);
  testing::tStereo out{std::vector<float>(count), std::vector<float>(count)};
  const int block = 512;
  for (int pos = 0; pos < count; pos += block) {
    const int n = std::min(block, count - pos);
    float* inputs[2] = {in.left.data() + pos, in.right.data() + pos};
    float* outputs[2] = {out.left.data() + pos, out.right.data() + pos};
    engine.Process(inputs, outputs, n, true, s);
  }
  return out;
}

TEST_F(tLifterMath, RendersStayWithin1e6OfTheReferenceAndMatchAcrossPaths) {
  const struct {
    float rate;
    bool isolate;
  } cases[] = {{44100.0f, false}, {48000.0f, true}, {96000.0f, false}};
  for (const auto& c : cases) {
    const tSignal& signal = kSignals[1];
    const testing::tStereo want = Render(signal, c.rate, 2.5, c.isolate, tVectorMathPath::Reference);
    const testing::tStereo scalar = Render(signal, c.rate, 2.5, c.isolate, tVectorMathPath::Scalar);
    SCOPED_TRACE(std::to_string(c.rate) + (c.isolate ? " Hz, Isolate" : " Hz, Remove"));
    double worst = 0.0;
    for (size_t i = 0; i < want.left.size(); ++i) {
      worst = std::max(worst, std::fabs(static_cast<double>(scalar.left[i]) - want.left[i]));
      worst = std::max(worst, std::fabs(static_cast<double>(scalar.right[i]) - want.right[i]));
    }
    EXPECT_LE(worst, kFrameTolerance);
    for (tVectorMathPath path : {tVectorMathPath::Sse2, tVectorMathPath::Avx2}) {
      if (!SetVectorMathPathForTesting(path)) continue;
      const testing::tStereo got = Render(signal, c.rate, 2.5, c.isolate, path);
      EXPECT_EQ(got.left, scalar.left) << VectorMathPathName(path);
      EXPECT_EQ(got.right, scalar.right) << VectorMathPathName(path);
    }
  }
}

}  // namespace
}  // namespace quellar
