// quellar-score: how well outputs of the renderer separate a mix whose stems are known.
//
//   quellar-score VOICE MUSIC [--remove FILE] [--isolate FILE] [--oracle] [--tsv]
//                 [--separate SHAPE[+SHAPE...]]... [--voice-model FILE]...
//
// The mix is VOICE + MUSIC. A Remove output is scored against the music, an Isolate
// output against the voice: SI-SDR (separation_score.h), and how far the voice and the
// music went down in it (part_analysis.h, as the demo prints). --oracle adds the ideal
// ratio mask built from the stems, at the high-quality mode's frame length for the rate,
// per channel and on the mid channel (separation_score.h).
// --separate runs the offline centre separator in-process on the mix with that shape
// (engine/centre_separator.h: frame length; half-widths in frames and bins of the
// cancellation, the centre's average and the rests' average; the mask's exponent; the
// regularisation), for trying shapes without writing files; "default" is the
// high-quality mode's own. Shapes joined by '+' are run one after the other and their
// centres averaged (several frame lengths). --voice-model runs the voice separator
// (engine/voice_separator.h, --quality best) in-process with the weights in FILE, for
// trying a training's checkpoints without building them into the renderer.
// One line per output: NAME  SI-SDR  VOICE_DB  MUSIC_DB (tab-separated with --tsv).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/centre_separator.h"
#include "engine/frame_length.h"
#include "engine/voice_separator.h"
#include "measure/part_analysis.h"
#include "measure/separation_score.h"
#include "measure/stereo_file.h"

namespace {

int Fail(const std::string& message) {
  std::cerr << "quellar-score: " << message << '\n';
  return 1;
}

demo::tStereo Difference(const demo::tStereo& a, const demo::tStereo& b) {
  demo::tStereo d(a.Frames());
  for (size_t i = 0; i < a.Frames() && i < b.Frames(); ++i) {
    d.left[i] = a.left[i] - b.left[i];
    d.right[i] = a.right[i] - b.right[i];
  }
  return d;
}

bool ParseShape(const std::string& text, quellar::tSeparatorShape* s) {
  std::vector<double> v;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) v.push_back(std::atof(item.c_str()));
  if (v.size() != 9) return false;
  *s = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]),
        static_cast<int>(v[4]), static_cast<int>(v[5]), static_cast<int>(v[6]), static_cast<float>(v[7]),
        static_cast<float>(v[8])};
  return quellar::IsValidFrameLength(s->frameLength) && s->frameLength >= 8;
}

// Gathers a streamed run's centre.
class tCollect final : public quellar::IOfflineSink {
 public:
  explicit tCollect(demo::tStereo& out) : out_(out) {}
  bool Take(int64_t at, const float* const*, const float* const* centre, int64_t count) override {
    std::copy_n(centre[0], count, out_.left.begin() + at);
    std::copy_n(centre[1], count, out_.right.begin() + at);
    return true;
  }

 private:
  demo::tStereo& out_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional, shapes, models;
  std::string removePath, isolatePath;
  bool oracle = false, tsv = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--remove" && more) removePath = argv[++i];
    else if (arg == "--isolate" && more) isolatePath = argv[++i];
    else if (arg == "--separate" && more) shapes.push_back(argv[++i]);
    else if (arg == "--voice-model" && more) models.push_back(argv[++i]);
    else if (arg == "--oracle") oracle = true;
    else if (arg == "--tsv") tsv = true;
    else positional.push_back(arg);
  }
  if (positional.size() != 2) {
    std::cerr << "usage: quellar-score VOICE MUSIC [--remove FILE] [--isolate FILE] [--oracle] [--tsv] "
                 "[--separate N,CF,CB,XF,XB,YF,YB,P,R[+...]]... [--voice-model FILE]...\n";
    return 2;
  }
  std::string error;
  demo::tStereo voice, music;
  int rate = 0, musicRate = 0;
  if (!demo::ReadStereo(positional[0], &voice, &rate, &error)) return Fail(error);
  if (!demo::ReadStereo(positional[1], &music, &musicRate, &error)) return Fail(error);
  if (rate != musicRate || voice.Frames() != music.Frames()) return Fail("the stems differ in rate or length");
  const size_t frames = voice.Frames();
  demo::tStereo mix(frames);
  for (size_t i = 0; i < frames; ++i) {
    mix.left[i] = voice.left[i] + music.left[i];
    mix.right[i] = voice.right[i] + music.right[i];
  }

  auto report = [&](const std::string& name, bool isolate, const demo::tStereo& y, double seconds) {
    demo::tStereo aligned = y;
    aligned.left.resize(frames, 0.0f);
    aligned.right.resize(frames, 0.0f);
    const double sdr = demo::SiSdrDb(isolate ? voice : music, aligned);
    const demo::tPartChange c = demo::MeasurePartChange(voice, music, aligned);
    if (tsv)
      std::printf("%s\t%.2f\t%.2f\t%.2f\t%.3f\n", name.c_str(), sdr, c.voiceDb, c.accompanimentDb, seconds);
    else
      std::printf("  %-40s SI-SDR %6.2f dB   voice %6.1f dB   music %6.1f dB%s\n", name.c_str(), sdr, c.voiceDb,
                  c.accompanimentDb, seconds > 0 ? (" (" + std::to_string(frames / (seconds * rate)).substr(0, 5) + "x real time)").c_str() : "");
  };
  for (const auto& [path, isolate] : {std::pair{removePath, false}, std::pair{isolatePath, true}}) {
    if (path.empty()) continue;
    demo::tStereo y;
    int outRate = 0;
    if (!demo::ReadStereo(path, &y, &outRate, &error)) return Fail(error);
    if (outRate != rate) return Fail(path + " has another rate");
    report(isolate ? "isolate" : "remove", isolate, y, 0);
  }
  if (oracle) {
    const demo::tStereo v = demo::OracleVoice(voice, music, quellar::SeparatorFrameLength(float(rate)));
    report("oracle-remove", false, Difference(mix, v), 0);
    report("oracle-isolate", true, v, 0);
    const demo::tStereo mid = demo::OracleMidVoice(voice, music, quellar::SeparatorFrameLength(float(rate)));
    report("oracle-mid-remove", false, Difference(mix, mid), 0);
    report("oracle-mid-isolate", true, mid, 0);
  }
  for (const std::string& text : shapes) {
    // SHAPE+SHAPE...: the centres of several shapes averaged.
    std::vector<std::string> parts;
    std::stringstream list(text);
    for (std::string part; std::getline(list, part, '+');) parts.push_back(part);
    demo::tStereo centre(frames);
    double seconds = 0;
    for (const std::string& part : parts) {
      quellar::tSeparatorShape shape;
      shape.frameLength = quellar::SeparatorFrameLength(float(rate));
      if (part != "default" && !ParseShape(part, &shape)) return Fail("bad --separate " + part);
      quellar::tCentreSeparator separator(float(rate), shape);
      demo::tStereo one(frames);
      const float* in[] = {mix.left.data(), mix.right.data()};
      float* out[] = {one.left.data(), one.right.data()};
      const auto start = std::chrono::steady_clock::now();
      separator.Separate(in, static_cast<int64_t>(frames), out);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      for (size_t i = 0; i < frames; ++i) {
        centre.left[i] += one.left[i] / float(parts.size());
        centre.right[i] += one.right[i] / float(parts.size());
      }
    }
    report("remove " + text, false, Difference(mix, centre), seconds);
    report("isolate " + text, true, centre, seconds);
  }
  for (const std::string& path : models) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    quellar::tVoiceNet net;
    if (!net.Load(bytes.data(), bytes.size(), &error)) return Fail(path + ": " + error);
    quellar::tVoiceSeparator separator(float(rate), net);
    demo::tStereo centre(frames);
    tCollect collect(centre);
    const float* in[] = {mix.left.data(), mix.right.data()};
    const auto start = std::chrono::steady_clock::now();
    separator.Start(collect);
    separator.Push(in, static_cast<int64_t>(frames));
    separator.Finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report("voice-remove " + path, false, Difference(mix, centre), seconds);
    report("voice-isolate " + path, true, centre, seconds);
  }
  return 0;
}
