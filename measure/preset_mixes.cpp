// quellar-preset-mixes: builds a test mix from recordings (a mono voice, centred,
// over stereo music), keeps its stems, renders the mix through the plug-in for a
// list of candidate settings and prints what survives of the voice and of the
// music in each (part_analysis.h: per time-frequency cell, the output is fitted
// as a complex gain on each stem plus a residual).
//
//   quellar-preset-mixes OUTDIR MUSIC VOICE... [--seconds S] [--start S]
//                        [--voice-db DB] [--rhythm-db DB] [--plugin PATH] [--try CANDIDATE...]
//
// VOICE files are joined end to end, with a short pause, and repeated until the
// mix is long enough; they are brought to the music's rate by linear
// interpolation (the stem written is the interpolated voice, so the measurement
// stays exact). The voice is set DB above the music's level (energy over the
// voiced stretches). --rhythm-db adds a centred kick, snare and bass
// (centred_rhythm.h) DB above the music's level to the music first, and writes it
// alone (rhythm.wav) and the rest of the mix without it (rest.wav). CANDIDATE is PRESET or PRESET:Name=VALUE,Name=VALUE with values
// in the parameter's user unit (Hz, dB, %, octaves, 0/1), on top of the preset.
// Without --try only the mix and its stems are written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "core/parameter_units.h"
#include "core/presets.h"
#include "measure/centred_rhythm.h"
#include "measure/part_analysis.h"
#include "measure/stereo_file.h"
#include "renderer/lib/parameter_settings.h"
#include "renderer/lib/plugin_library.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "quellar-preset-mixes: " << message << '\n';
  return 1;
}

// Both channels averaged (a mono file is read into both).
std::vector<float> Mono(const demo::tStereo& a) {
  std::vector<float> m(a.Frames());
  for (const auto* c : {&a.left, &a.right})
    for (size_t i = 0; i < m.size(); ++i) m[i] += (*c)[i] / 2.0f;
  return m;
}

std::vector<float> Resample(const std::vector<float>& x, int from, int to) {
  if (from == to || x.empty()) return x;
  const double step = static_cast<double>(from) / to;
  std::vector<float> y(static_cast<size_t>(static_cast<double>(x.size() - 1) / step) + 1);
  for (size_t i = 0; i < y.size(); ++i) {
    const double at = static_cast<double>(i) * step;
    const auto k = static_cast<size_t>(at);
    const double f = at - static_cast<double>(k);
    y[i] = static_cast<float>(x[k] * (1 - f) + (k + 1 < x.size() ? x[k + 1] : 0.0f) * f);
  }
  return y;
}

// Median fundamental of the voiced 40 ms stretches (autocorrelation, 60 ... 700 Hz).
double MedianPitch(const std::vector<float>& x, int rate) {
  const size_t n = static_cast<size_t>(rate) / 25;
  const int minLag = rate / 700, maxLag = rate / 60;
  double peak = 0;
  for (float v : x) peak = std::max(peak, std::fabs(static_cast<double>(v)));
  std::vector<double> pitches;
  for (size_t at = 0; at + n + static_cast<size_t>(maxLag) < x.size(); at += n / 2) {
    double e = 0;
    for (size_t i = 0; i < n; ++i) e += static_cast<double>(x[at + i]) * x[at + i];
    if (std::sqrt(e / static_cast<double>(n)) < 0.1 * peak) continue;
    double best = 0;
    int bestLag = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
      double r = 0, e2 = 0;
      for (size_t i = 0; i < n; ++i) {
        r += static_cast<double>(x[at + i]) * x[at + i + size_t(lag)];
        e2 += static_cast<double>(x[at + i + size_t(lag)]) * x[at + i + size_t(lag)];
      }
      const double c = r / std::sqrt(e * e2 + 1e-30);
      if (c > best) best = c, bestLag = lag;
    }
    if (best > 0.6) pitches.push_back(static_cast<double>(rate) / bestLag);
  }
  if (pitches.empty()) return 0;
  std::nth_element(pitches.begin(), pitches.begin() + static_cast<long>(pitches.size() / 2), pitches.end());
  return pitches[pitches.size() / 2];
}

double Energy(const std::vector<float>& x) {
  double e = 0;
  for (float v : x) e += static_cast<double>(v) * v;
  return e;
}

int ParameterOfName(const std::string& name) {
  for (int i = 0; i < quellar::kParameterCount; ++i) {
    std::string own = quellar::kParameterTable[size_t(i)].Name;
    own.erase(own.find_last_not_of(' ') + 1);
    if (own == name) return i;
  }
  return -1;
}

// PRESET[:Name=VALUE,...] as the sixteen host values.
bool CandidateValues(const std::string& candidate, quellar::tParameterValues* values, std::string* error) {
  const size_t colon = candidate.find(':');
  const quellar::tPreset* preset = quellar::FindPreset(candidate.substr(0, colon));
  if (!preset) return *error = "no preset in " + candidate, false;
  *values = preset->Values;
  for (size_t at = colon; at != std::string::npos && at < candidate.size();) {
    const size_t end = candidate.find(',', at + 1);
    const std::string item = candidate.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    const size_t eq = item.find('=');
    float user = 0;
    const int index = eq == std::string::npos ? -1 : ParameterOfName(item.substr(0, eq));
    if (index < 0 || !qhost::ParseFloatStrict(item.substr(eq + 1), &user)) return *error = "bad " + item, false;
    (*values)[index] = quellar::ValueOfUser(index, user);
    at = end;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, music, pluginPath = qhost::ExecutableDir() + "/QuellarV20.so";
  std::vector<std::string> voices, candidates;
  double seconds = 40, start = 20, voiceDb = 0, rhythmDb = NAN;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--seconds" && more) seconds = std::atof(argv[++i]);
    else if (arg == "--start" && more) start = std::atof(argv[++i]);
    else if (arg == "--voice-db" && more) voiceDb = std::atof(argv[++i]);
    else if (arg == "--rhythm-db" && more) rhythmDb = std::atof(argv[++i]);
    else if (arg == "--plugin" && more) pluginPath = argv[++i];
    else if (arg == "--try" && more) candidates.push_back(argv[++i]);
    else if (outDir.empty()) outDir = arg;
    else if (music.empty()) music = arg;
    else voices.push_back(arg);
  }
  if (voices.empty() || seconds <= 0) {
    std::cerr << "usage: quellar-preset-mixes OUTDIR MUSIC VOICE... [--seconds S] [--start S] [--voice-db DB] "
                 "[--rhythm-db DB] [--plugin PATH] [--try PRESET[:Name=VALUE,...]...]\n";
    return 2;
  }
  std::string error;
  demo::tStereo m;
  int rate = 0, musicChannels = 0;
  if (!demo::ReadStereo(music, &m, &rate, &error, &musicChannels)) return Fail(error);
  if (musicChannels != 2) return Fail(music + " is not stereo");
  const auto frames = static_cast<size_t>(seconds * rate);
  const auto from = std::min(static_cast<size_t>(start * rate), m.Frames() - std::min(frames, m.Frames()));
  if (m.Frames() < frames) return Fail(music + " is shorter than the mix");
  demo::tStereo accompaniment(frames);
  std::copy_n(m.left.begin() + long(from), frames, accompaniment.left.begin());
  std::copy_n(m.right.begin() + long(from), frames, accompaniment.right.begin());
  demo::tStereo rhythm(frames);
  if (!std::isnan(rhythmDb)) {
    const std::vector<float> r = demo::CentredRhythm(frames, rate);
    const double power = (Energy(accompaniment.left) + Energy(accompaniment.right)) / 2.0;
    const auto gain = static_cast<float>(std::sqrt(power / std::max(Energy(r), 1e-20)) * std::pow(10.0, rhythmDb / 20));
    rhythm.Add(r, 0, gain, gain);
    for (size_t i = 0; i < frames; ++i) {
      accompaniment.left[i] += rhythm.left[i];
      accompaniment.right[i] += rhythm.right[i];
    }
  }

  std::vector<float> speech;
  for (const std::string& path : voices) {
    demo::tStereo v;
    int voiceRate = 0;
    if (!demo::ReadStereo(path, &v, &voiceRate, &error)) return Fail(error);
    const std::vector<float> word = Resample(Mono(v), voiceRate, rate);
    speech.insert(speech.end(), word.begin(), word.end());
    speech.insert(speech.end(), static_cast<size_t>(rate) / 6, 0.0f);
  }
  std::vector<float> voice(frames);
  for (size_t i = 0; i < frames; ++i) voice[i] = speech[i % speech.size()];
  // Level: the voice's energy over its voiced share against the music's.
  size_t voiced = 0;
  for (float v : voice) voiced += std::fabs(v) > 1e-3f;
  const double musicPower = (Energy(accompaniment.left) + Energy(accompaniment.right)) / (2.0 * double(frames));
  const double voicePower = Energy(voice) / double(std::max<size_t>(voiced, 1));
  const auto voiceGain = static_cast<float>(std::sqrt(musicPower / voicePower) * std::pow(10.0, voiceDb / 20));
  demo::tStereo centred(frames);
  centred.Add(voice, 0, voiceGain, voiceGain);
  demo::tStereo mix(frames);
  float peak = 0;
  for (size_t i = 0; i < frames; ++i) {
    mix.left[i] = centred.left[i] + accompaniment.left[i];
    mix.right[i] = centred.right[i] + accompaniment.right[i];
    peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
  }
  if (peak > 0.9f) {
    for (demo::tStereo* s : {&centred, &accompaniment, &mix, &rhythm}) s->Scale(0.9f / peak);
  }
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  auto at = [&](const std::string& name) { return (std::filesystem::path(outDir) / name).string(); };
  for (const auto& [name, s] : {std::pair{"mix.wav", &mix}, {"voice.wav", &centred}, {"music.wav", &accompaniment}})
    if (!demo::WriteStereo(at(name), *s, rate, &error)) return Fail(error);
  if (!std::isnan(rhythmDb)) {
    demo::tStereo rest(frames);
    for (size_t i = 0; i < frames; ++i) {
      rest.left[i] = mix.left[i] - rhythm.left[i];
      rest.right[i] = mix.right[i] - rhythm.right[i];
    }
    for (const auto& [name, s] : {std::pair{"rhythm.wav", &rhythm}, {"rest.wav", &rest}})
      if (!demo::WriteStereo(at(name), *s, rate, &error)) return Fail(error);
  }
  std::printf("%s: %.0f s at %d Hz, voice's median pitch %.0f Hz, %zu recordings\n", outDir.c_str(), seconds, rate,
              MedianPitch(voice, rate), voices.size());

  if (candidates.empty()) return 0;  // the mix and its stems only
  qhost::tPluginLibrary library;
  if (!library.Load(pluginPath, &error)) return Fail(error);
  std::ofstream tsv(at("measured.tsv"));
  tsv << "candidate\tvoice_db\tmusic_db\tresidual_db\n";
  std::printf("  %-48s %7s %7s %9s\n", "candidate", "voice", "music", "residual");
  for (const std::string& candidate : candidates) {
    quellar::tParameterValues values;
    if (!CandidateValues(candidate, &values, &error)) return Fail(error);
    std::vector<qhost::tParameterSetting> settings;
    for (int i = 0; i < quellar::kParameterCount; ++i) settings.push_back({std::to_string(i), values[i]});
    if (!demo::RenderStereo(library, at("mix.wav"), at("out.wav"), settings, &error)) return Fail(error);
    demo::tStereo y;
    int outRate = 0;
    if (!demo::ReadStereo(at("out.wav"), &y, &outRate, &error)) return Fail(error);
    const demo::tPartChange c = demo::MeasurePartChange(centred, accompaniment, y);
    std::printf("  %-48s %7.1f %7.1f %9.1f\n", candidate.c_str(), c.voiceDb, c.accompanimentDb, c.residualDb);
    tsv << candidate << '\t' << c.voiceDb << '\t' << c.accompanimentDb << '\t' << c.residualDb << '\n';
  }
  return 0;
}
