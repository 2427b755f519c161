/*
 * Synthesises a voice and an accompaniment separately, balances them and adds them up. The order
 * matters: the instruments accumulate in one buffer, the voice is matched to their total loudness,
 * and only then is one shared gain taken from the peak of the sum. The seeds are fixed, so equal
 * arguments draw equal noise.
 */
#include "measure/demo_mix.h"

#include <algorithm>
#include <cmath>

#include "measure/instruments.h"
#include "measure/voice_synth.h"

namespace demo {

namespace {

double Rms(const tStereo& s) {
  double sum = 0;
  for (size_t i = 0; i < s.Frames(); ++i) sum += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
  return s.Frames() ? std::sqrt(sum / (2.0 * s.Frames())) : 0.0;
}

}  // namespace

tDemoParts MakeDemoParts(int sampleRate, size_t frames) {
  tDemoParts parts{tStereo(frames), tStereo(frames), tStereo(frames)};
  const std::vector<float> voice = SynthesiseVoice(sampleRate, frames, 0x5EED0001);
  parts.voice.Add(voice, 0, 1.0f, 1.0f);

  AddBass(parts.accompaniment, sampleRate);
  AddPluck(parts.accompaniment, sampleRate, 0x5EED0002);
  AddKeys(parts.accompaniment, sampleRate);
  AddDrums(parts.accompaniment, sampleRate, 0x5EED0003);

  const double voiceRms = Rms(parts.voice);
  if (voiceRms > 0) parts.voice.Scale(static_cast<float>(Rms(parts.accompaniment) / voiceRms));

  float peak = 0;
  for (size_t i = 0; i < frames; ++i) {
    peak = std::max({peak, std::fabs(parts.voice.left[i] + parts.accompaniment.left[i]),
                     std::fabs(parts.voice.right[i] + parts.accompaniment.right[i])});
  }
  // A peak of 1.5 gives 0.891 / 1.5 = 0.594.
  const float gain = peak > 0 ? static_cast<float>(std::pow(10.0, -1.0 / 20) / peak) : 1.0f;
  parts.voice.Scale(gain);
  parts.accompaniment.Scale(gain);
  // Summed after scaling, so the mix is the float sum of the parts as returned.
  for (size_t i = 0; i < frames; ++i) {
    parts.mix.left[i] = parts.voice.left[i] + parts.accompaniment.left[i];
    parts.mix.right[i] = parts.voice.right[i] + parts.accompaniment.right[i];
  }
  return parts;
}

}  // namespace demo
