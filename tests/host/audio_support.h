// Helpers for driving the plug-in's audio entries from tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "renderer/lib/hosted_effect.h"

// Builds stereo test signals, plays them through a hosted effect and measures their level. The
// generators return a tStereo, Render feeds it to ProcessReplacing block by block and returns an
// output of the same length, and Rms measures a range of one channel. No tail is added, so input
// that the effect delays past the end is cut off.
struct tStereo {
  std::vector<float> ch[2];
  explicit tStereo(size_t n = 0) {
    ch[0].assign(n, 0.0f);
    ch[1].assign(n, 0.0f);
  }
  size_t size() const { return ch[0].size(); }
};

// Renders `in` through processReplacing in blocks whose sizes come from nextBlock.
inline tStereo Render(qhost::tHostedEffect& fx, const tStereo& in, const std::function<int()>& nextBlock) {
  tStereo out(in.size());
  std::vector<float> a, b, c, d;
  size_t pos = 0;
  while (pos < in.size()) {
    // A size of 0 sends an empty block and leaves pos unchanged, so nextBlock must return a
    // positive size sooner or later.
    int n = nextBlock();
    if (n > static_cast<int>(in.size() - pos)) n = static_cast<int>(in.size() - pos);
    a.assign(in.ch[0].begin() + static_cast<long>(pos), in.ch[0].begin() + static_cast<long>(pos) + n);
    b.assign(in.ch[1].begin() + static_cast<long>(pos), in.ch[1].begin() + static_cast<long>(pos) + n);
    // The spare element keeps the output pointers non-null even for an empty block.
    c.assign(static_cast<size_t>(n) + 1, 0.0f);
    d.assign(static_cast<size_t>(n) + 1, 0.0f);
    float* ins[2] = {a.data(), b.data()};
    float* outs[2] = {c.data(), d.data()};
    fx.ProcessReplacing(ins, outs, n);
    std::copy(c.begin(), c.begin() + n, out.ch[0].begin() + static_cast<long>(pos));
    std::copy(d.begin(), d.begin() + n, out.ch[1].begin() + static_cast<long>(pos));
    pos += static_cast<size_t>(n);
  }
  return out;
}

inline tStereo RenderFixed(qhost::tHostedEffect& fx, const tStereo& in, int block) {
  return Render(fx, in, [block] { return block; });
}

inline double Rms(const std::vector<float>& x, size_t from, size_t to) {
  double s = 0;
  for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
  return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

inline tStereo Sine(size_t n, double hz, double amp, double phaseR = 0.0, double ampR = -1.0, double rate = 44100.0) {
  tStereo s(n);
  // A negative ampR means "same as the left"; 0 is a real amplitude and leaves the right channel
  // silent.
  if (ampR < 0) ampR = amp;
  for (size_t i = 0; i < n; ++i) {
    const double w = 2 * M_PI * hz * double(i) / rate;
    s.ch[0][i] = static_cast<float>(amp * std::sin(w));
    s.ch[1][i] = static_cast<float>(ampR * std::sin(w + phaseR));
  }
  return s;
}

inline tStereo Noise(size_t n, uint32_t seed, float amp = 0.3f) {
  tStereo s(n);
  // Left and right are drawn in turn from one seeded generator, so a longer signal begins with the
  // same samples as a shorter one.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-amp, amp);
  for (size_t i = 0; i < n; ++i) {
    s.ch[0][i] = u(rng);
    s.ch[1][i] = u(rng);
  }
  return s;
}

// Noise with a centred tone and a left-only 1250 Hz tone: centre, side and
// everything between, for renders compared bit for bit across formats.
inline tStereo CentreAndSideSignal(size_t n, uint32_t seed = 21, double centreHz = 440.0) {
  tStereo s = Noise(n, seed, 0.2f);
  const tStereo centre = Sine(n, centreHz, 0.3);
  const tStereo side = Sine(n, 1250.0, 0.2, 0.0, 0.0);
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < n; ++i) s.ch[c][i] += centre.ch[c][i] + side.ch[c][i];
  return s;
}
