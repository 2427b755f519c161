// quellar-demo OUTDIR: writes a synthetic song with known parts, renders it through the
// plug-in in its main modes and prints how far the voice and the accompaniment went down.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "measure/demo_mix.h"
#include "measure/part_analysis.h"
#include "measure/stereo_file.h"
#include "renderer/lib/parameter_settings.h"
#include "renderer/lib/plugin_library.h"

namespace {

constexpr int kDefaultRate = 44100;
constexpr double kDefaultSeconds = 20.0;

struct tMode {
  const char* name;  // also the output file's name
  std::vector<qhost::tParameterSetting> settings;
};

const std::vector<tMode>& Modes() {
  static const std::vector<tMode> modes = {
      {"remove", {{"Isolate", 0}, {"EnableLifter", 0}}},
      {"isolate", {{"Isolate", 1}, {"EnableLifter", 0}}},
      {"remove-lifter", {{"Isolate", 0}, {"EnableLifter", 1}}},
  };
  return modes;
}

int Fail(const std::string& message) {
  std::cerr << "quellar-demo: " << message << '\n';
  return 1;
}

std::string SettingsText(const std::vector<qhost::tParameterSetting>& settings) {
  std::string text;
  for (const auto& s : settings) {
    char value[32];
    std::snprintf(value, sizeof value, "%g", static_cast<double>(s.value));
    text += " --set " + s.key + "=" + value;
  }
  return text;
}

int Usage() {
  std::cerr << "usage: quellar-demo OUTDIR [--seconds S] [--rate HZ] [--plugin PATH]\n"
               "  writes mix.wav, voice.wav, accompaniment.wav and the renders "
               "remove.wav, isolate.wav, remove-lifter.wav into OUTDIR, and summary.tsv\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, pluginPath = qhost::ExecutableDir() + "/QuellarV20.so";
  double seconds = kDefaultSeconds;
  int rate = kDefaultRate;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    float value = 0;
    if (arg == "--seconds" && i + 1 < argc && qhost::ParseFloatStrict(argv[i + 1], &value) && value > 0 &&
        value <= 600) {
      seconds = value;
      ++i;
    } else if (arg == "--rate" && i + 1 < argc && qhost::ParseFloatStrict(argv[i + 1], &value) && value >= 8000 &&
               value <= 384000 && value == std::floor(value)) {
      rate = static_cast<int>(value);
      ++i;
    } else if (arg == "--plugin" && i + 1 < argc) {
      pluginPath = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && outDir.empty()) {
      outDir = arg;
    } else {
      return Usage();
    }
  }
  if (outDir.empty()) return Usage();
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) return Fail("cannot create " + outDir + ": " + ec.message());
  auto at = [&](const std::string& name) { return (std::filesystem::path(outDir) / name).string(); };

  const auto frames = static_cast<size_t>(std::lround(seconds * rate));
  const demo::tDemoParts parts = demo::MakeDemoParts(rate, frames);
  std::string error;
  const std::pair<const char*, const demo::tStereo*> inputs[] = {
      {"mix.wav", &parts.mix}, {"voice.wav", &parts.voice}, {"accompaniment.wav", &parts.accompaniment}};
  for (const auto& [name, signal] : inputs)
    if (!demo::WriteStereo(at(name), *signal, rate, &error)) return Fail(error);

  qhost::tPluginLibrary library;
  if (!library.Load(pluginPath, &error)) return Fail(error);

  std::printf("Quellar demo: %.1f s at %d Hz in %s (mix.wav = voice.wav + accompaniment.wav)\n", seconds, rate,
              outDir.c_str());
  std::printf("Plug-in: %s\n\n", pluginPath.c_str());

  std::ofstream summary(at("summary.tsv"));
  summary << "mode\tvoice_db\taccompaniment_db\toutput_db\tresidual_db\n";
  std::vector<std::pair<std::string, demo::tPartChange>> results;
  for (const tMode& mode : Modes()) {
    const std::string file = std::string(mode.name) + ".wav";
    int latency = 0;
    if (!demo::RenderStereo(library, at("mix.wav"), at(file), mode.settings, &error, &latency)) return Fail(error);
    std::printf("%-14s = quellar-render mix.wav %s%s  (latency %d removed)\n", file.c_str(), file.c_str(),
                SettingsText(mode.settings).c_str(), latency);
    demo::tStereo output;
    int outRate = 0, channels = 0;
    if (!demo::ReadStereo(at(file), &output, &outRate, &error, &channels)) return Fail(error);
    if (channels != 2) return Fail(at(file) + " is not stereo");
    const demo::tPartChange change = demo::MeasurePartChange(parts.voice, parts.accompaniment, output);
    results.emplace_back(mode.name, change);
    summary << mode.name << '\t' << change.voiceDb << '\t' << change.accompanimentDb << '\t' << change.outputDb << '\t'
            << change.residualDb << '\n';
  }

  std::printf("\nWhat survives of each part, by projection in the STFT domain (dB):\n");
  std::printf("  %-14s %8s %14s %8s %9s\n", "mode", "voice", "accompaniment", "output", "residual");
  for (const auto& [name, c] : results)
    std::printf("  %-14s %8.1f %14.1f %8.1f %9.1f\n", name.c_str(), c.voiceDb, c.accompanimentDb, c.outputDb,
                c.residualDb);
  std::printf(
      "\n  voice, accompaniment: energy of the part found in the output over its energy in the "
      "mix\n"
      "  output: plain level change of the output against the mix\n"
      "  residual: output energy explained by neither part (artefacts), against the mix\n");
  summary.close();
  if (!summary) return Fail("cannot write " + at("summary.tsv"));
  return 0;
}
