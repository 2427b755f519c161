/*
 * Synthesises the accompaniment by adding notes into the caller's stereo buffer, on top of what is
 * there. Each part walks the song's bars, renders its notes and places them by beat with a left
 * and a right gain. Bass, keys and the snare's body share one additive tone generator. Plucks and
 * drum noise draw from a source seeded once per call, so the order of the loops shapes the sound.
 */
#include "measure/instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "measure/biquad.h"
#include "measure/random_source.h"
#include "measure/song.h"

namespace demo {

namespace {

// Converts from the song's start each time, so rounding errors do not build up over the bars.
size_t BeatToFrame(double beat, int rate) { return static_cast<size_t>(std::llround(beat * kBeatSeconds * rate)); }

// A decaying tone from harmonics of `hz`: weights[k-1] for harmonic k; `stretch` bends
// the partials sharp as a stiff string does; higher partials die faster.
std::vector<float> Tone(double hz, double seconds, double decay, const std::vector<double>& weights, double stretch,
                        int rate) {
  std::vector<float> out(static_cast<size_t>(seconds * rate));
  for (size_t k = 1; k <= weights.size(); ++k) {
    const double f = hz * k * std::sqrt(1 + stretch * k * k);
    // Partials rise with k, so the first over the limit ends the loop; at 48000 Hz that is 21600
    // Hz, below the 24000 Hz where aliasing starts.
    if (f > 0.45 * rate) break;
    // With decay 0.9 the first harmonic's time constant is 0.9 s, the sixth's 0.9 / 2.5 = 0.36 s.
    const double tau = decay / (1 + 0.3 * (k - 1));
    for (size_t i = 0; i < out.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      const double attack = std::min(1.0, t / 0.004);
      out[i] +=
          static_cast<float>(weights[k - 1] * attack * std::exp(-t / tau) * std::sin(2 * std::numbers::pi * f * t));
    }
  }
  return out;
}

}  // namespace

void AddBass(tStereo& mix, int rate) {
  // Eighth-note positions within a bar, and whether they jump an octave.
  const double pattern[] = {0.0, 1.5, 2.0, 2.5, 3.5};
  const bool octave[] = {false, true, false, false, true};
  for (int bar = 0; bar < kBars; ++bar) {
    const int root = ChordOfBar(bar).root - 12;
    for (size_t p = 0; p < std::size(pattern); ++p) {
      const double hz = MidiToHz(root + (octave[p] ? 12 : 0));
      const auto note = Tone(hz, 0.5, 0.35, {1.0, 0.5, 0.3, 0.12}, 0.0, rate);
      mix.Add(note, BeatToFrame(bar * kBeatsPerBar + pattern[p], rate), 0.55f * PanLeft(0.35), 0.55f * PanRight(0.35));
    }
  }
}

void AddPluck(tStereo& mix, int rate, uint64_t seed) {
  tRandom random(seed);
  for (int bar = 0; bar < kBars; ++bar) {
    const tChord& chord = ChordOfBar(bar);
    const int notes[8] = {chord.tones[0], chord.tones[1], chord.tones[2],      chord.tones[1] + 12,
                          chord.tones[2], chord.tones[1], chord.tones[0] + 12, chord.tones[1]};
    for (int e = 0; e < 8; ++e) {
      // Karplus-Strong: a noise burst circulating in a damped delay line.
      const double hz = MidiToHz(notes[e]);
      // Whole samples only: 440 Hz at 48000 Hz needs 109.09, so the line gets 109.
      const size_t period = static_cast<size_t>(std::lround(rate / hz));
      std::vector<double> line(period);
      for (auto& s : line) s = random.Uniform();
      std::vector<float> out(static_cast<size_t>(0.9 * rate));
      for (size_t i = 0; i < out.size(); ++i) {
        const size_t j = i % period;
        const double y = line[j];
        // Averaging with the next sample dulls the string on each pass, and 0.996 adds loss. At
        // the last slot the neighbour wraps to slot 0, already refreshed, which is the very sample
        // to be output next.
        line[j] = 0.996 * 0.5 * (y + line[(j + 1) % period]);
        out[i] = static_cast<float>(y);
      }
      mix.Add(out, BeatToFrame(bar * kBeatsPerBar + 0.5 * e, rate), 0.22f, 0.0f);
    }
  }
}

void AddKeys(tStereo& mix, int rate) {
  const auto haas = static_cast<size_t>(0.011 * rate);
  for (int bar = 0; bar < kBars; ++bar) {
    const tChord& chord = ChordOfBar(bar);
    for (double beat : {0.0, 2.5}) {
      for (int tone : chord.tones) {
        const auto note = Tone(MidiToHz(tone), 1.8, 0.9, {1.0, 0.45, 0.3, 0.15, 0.1, 0.06}, 0.0004, rate);
        const size_t at = BeatToFrame(bar * kBeatsPerBar + beat, rate);
        mix.Add(note, at, 0.05f, 0.16f);
        // The right is louder and not delayed, so the ear places the chord there; this copy comes
        // 11 ms later and only adds width.
        mix.Add(note, at + haas, 0.06f, 0.0f);
      }
    }
  }
}

void AddDrums(tStereo& mix, int rate, uint64_t seed) {
  tRandom random(seed);
  const auto kickLength = static_cast<size_t>(0.3 * rate);
  std::vector<float> kick(kickLength);
  double phase = 0;
  for (size_t i = 0; i < kickLength; ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch falls from 120 Hz towards 45 Hz, so the phase is summed step by step; sin(2 pi f
    // t) with a moving f would sound a different pitch.
    phase += 2 * std::numbers::pi * (45 + 75 * std::exp(-t / 0.03)) / rate;
    kick[i] = static_cast<float>(std::exp(-t / 0.12) * std::sin(phase));
  }
  // Noise hits: independent noise per channel through the same filter design.
  auto noiseHit = [&](double seconds, double decay, tBiquad filter, float gain, double pan, size_t at) {
    const auto n = static_cast<size_t>(seconds * rate);
    for (int ch = 0; ch < 2; ++ch) {
      // A fresh copy per channel, so the right does not start from whatever the filter holds after
      // the left.
      tBiquad f = filter;
      std::vector<float> hit(n);
      for (size_t i = 0; i < n; ++i)
        hit[i] = static_cast<float>(std::exp(-static_cast<double>(i) / rate / decay) * f(random.Uniform()));
      mix.Add(hit, at, ch == 0 ? gain * PanLeft(pan) : 0.0f, ch == 1 ? gain * PanRight(pan) : 0.0f);
    }
  };
  for (int bar = 0; bar < kBars; ++bar) {
    const double b0 = bar * kBeatsPerBar;
    for (double beat : {0.0, 2.0, 2.5})
      mix.Add(kick, BeatToFrame(b0 + beat, rate), 0.5f * PanLeft(0.45), 0.5f * PanRight(0.45));
    for (double beat : {1.0, 3.0}) {
      noiseHit(0.25, 0.07, tBiquad::BandPass(1800, 0.6, rate), 0.4f, 0.6, BeatToFrame(b0 + beat, rate));
      const auto body = Tone(185, 0.15, 0.05, {1.0}, 0.0, rate);
      mix.Add(body, BeatToFrame(b0 + beat, rate), 0.15f, 0.2f);
    }
    // Hats on the beat (even e) decay over 30 ms, those between over 15 ms.
    for (int e = 0; e < 8; ++e)
      noiseHit(0.08, e % 2 ? 0.015 : 0.03, tBiquad::HighPass(7000, 0.7, rate), 0.15f, 0.7,
               BeatToFrame(b0 + 0.5 * e, rate));
  }
}

}  // namespace demo
