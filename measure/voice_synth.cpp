/*
 * Sings the melody one sample at a time by adding harmonics of a gliding pitch, shaped by
 * formants, then mixing in filtered noise. For each sample the current note sets the targets of
 * one-pole smoothers for level, pitch and formants; their state carries over from sample to
 * sample, so the loop must run in order from the first frame. Harmonic weights are refreshed less
 * often than the phase, which advances every sample.
 */
#include "measure/voice_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measure/biquad.h"
#include "measure/random_source.h"
#include "measure/song.h"

namespace demo {

namespace {

constexpr int kFormants = 4;
// Formant centres (Hz) of a high voice for a, e, i, o, u; the fourth is the singer's formant.
constexpr double kVowelFormants[5][kFormants] = {{800, 1150, 2900, 3300},
                                                 {450, 2000, 2600, 3300},
                                                 {330, 2400, 3000, 3400},
                                                 {500, 900, 2600, 3200},
                                                 {330, 750, 2500, 3200}};
constexpr double kFormantWidth[kFormants] = {90, 110, 140, 200};
constexpr double kFormantGain[kFormants] = {1.0, 0.6, 0.25, 0.2};
constexpr int kMaxHarmonics = 64;
constexpr int kControlPeriod = 16;  // samples between recomputed harmonic weights

// Sums one resonance curve per formant over a small floor, which keeps harmonics between formants
// audible. A curve falls to half its gain half a width from its centre: 45 Hz away for the first,
// 90 Hz wide.
double FormantEnvelope(double hz, const double* centres) {
  double h = 0.02;
  for (int i = 0; i < kFormants; ++i) {
    const double d = (hz - centres[i]) / (kFormantWidth[i] / 2);
    h += kFormantGain[i] / (1 + d * d);
  }
  return h;
}

// Which note sounds at time t (seconds), or nullptr in a rest.
const tSungNote* NoteAt(double t) {
  const double beat = t / kBeatSeconds;
  // The end of a note is exclusive, so where two notes meet the later one sounds.
  for (const auto& n : Melody())
    if (beat >= n.startBeat && beat < n.startBeat + n.beats) return &n;
  return nullptr;
}

}  // namespace

std::vector<float> SynthesiseVoice(int sampleRate, size_t frames, uint64_t seed) {
  const double rate = sampleRate;
  std::vector<float> out(frames, 0.0f);
  tRandom random(seed);

  const double envAttack = SmoothingCoefficient(0.02, rate);
  const double envRelease = SmoothingCoefficient(0.05, rate);
  const double glide = SmoothingCoefficient(0.025, rate);
  const double vowelGlide = SmoothingCoefficient(0.04, rate);
  const double driftSmooth = SmoothingCoefficient(0.3, rate);
  // Stays below half the sample rate so that no harmonic aliases: 9000 Hz at 44100, 7200 Hz at
  // 16000.
  const double maxHz = std::min(9000.0, 0.45 * rate);

  double env = 0, pitch = Melody().front().midi, phase = 0, vibPhase = 0, drift = 0;
  double formants[kFormants];
  std::copy(std::begin(kVowelFormants[0]), std::end(kVowelFormants[0]), formants);
  double weights[kMaxHarmonics + 1] = {};
  int harmonics = 0;

  tBiquad breathHigh = tBiquad::HighPass(1500, 0.7, rate);
  tBiquad breathLow = tBiquad::LowPass(7000, 0.7, rate);
  tBiquad hiss = tBiquad::BandPass(6000, 1.2, rate);

  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const tSungNote* note = NoteAt(t);
    // Detached notes (followed by a rest) let go 40 ms before their end.
    bool gate = note != nullptr;
    double inNote = 0;
    if (note) {
      inNote = t - note->startBeat * kBeatSeconds;
      const double end = (note->startBeat + note->beats) * kBeatSeconds;
      // Looks just past the end, so notes that run into the next stay joined. A note ending at
      // beat 7 (4.2 s) before a rest lets go at 4.16 s.
      if (!NoteAt(end + 1e-6) && t > end - 0.04) gate = false;
      // Pitch and formants move only while a note sounds; in a rest they hold, so the release
      // keeps its tone.
      pitch += glide * (note->midi - pitch);
      for (int f = 0; f < kFormants; ++f) formants[f] += vowelGlide * (kVowelFormants[note->vowel][f] - formants[f]);
    }
    env += (gate ? envAttack : envRelease) * ((gate ? 1.0 : 0.0) - env);

    // Vibrato grows in after the onset; a slow random drift keeps the pitch alive.
    const double vibDepth = 0.35 * std::clamp((inNote - 0.15) / 0.3, 0.0, 1.0);
    vibPhase += 2 * std::numbers::pi * 5.3 / rate;
    drift += driftSmooth * (0.6 * random.Uniform() - drift);
    // Vibrato and drift are added in semitones, before the conversion to Hz. Vibrato depth is
    // 0.175 at 0.3 s into a note and full, 0.35, from 0.45 s.
    const double f0 = MidiToHz(pitch + vibDepth * std::sin(vibPhase) + drift * 0.1);
    phase += 2 * std::numbers::pi * f0 / rate;
    if (phase > 2 * std::numbers::pi) phase -= 2 * std::numbers::pi;

    if (i % kControlPeriod == 0) {
      // At 440 Hz this gives 20 harmonics. The cap also keeps k within the weights array, whose
      // element 0 is unused.
      harmonics = std::min(kMaxHarmonics, static_cast<int>(maxHz / f0));
      double power = 0;
      for (int k = 1; k <= harmonics; ++k) {
        weights[k] = FormantEnvelope(k * f0, formants) / k;
        power += weights[k] * weights[k] / 2;
      }
      // A sine of amplitude w has power w * w / 2, so this scales the sum to an RMS of 1 whatever
      // the vowel and pitch.
      const double norm = power > 0 ? 1 / std::sqrt(power) : 0;
      for (int k = 1; k <= harmonics; ++k) weights[k] *= norm;
    }
    // sin(k * phase) by the Chebyshev recurrence.
    double voiced = 0, s0 = 0, s1 = std::sin(phase);
    const double c = 2 * std::cos(phase);
    for (int k = 1; k <= harmonics; ++k) {
      voiced += weights[k] * s1;
      const double s2 = c * s1 - s0;
      s0 = s1;
      s1 = s2;
    }
    const double breath = 0.15 * breathLow(breathHigh(random.Uniform()));

    // Consonant hiss in the 80 ms before a marked note.
    double burst = 0;
    // Drawn on every sample, burst or not, so the random sequence does not depend on where the
    // consonants fall.
    const double hissIn = random.Uniform();
    if (const tSungNote* next = NoteAt(t + 0.08); next && next->consonant && next != note) {
      const double lead = next->startBeat * kBeatSeconds - t;  // 0 .. 0.08 s
      // The half sine is zero at both ends and peaks at 1.2 when lead is 0.04 s, so the burst
      // starts and stops without a step. It bypasses env, which may be near zero in a rest.
      burst = 1.2 * std::sin(std::numbers::pi * lead / 0.08);
    }
    out[i] = static_cast<float>(env * (voiced + breath) + burst * hiss(hissIn));
  }
  return out;
}

}  // namespace demo
