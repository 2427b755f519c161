// quellar-probe render PLUGIN IN OUT RATE BLOCK [INDEX=VALUE]...: IN through the
// plug-in's processReplacing in blocks of BLOCK frames at RATE, after setting the
// given parameters (normalised values, as hosts send them); OUT gets as many
// frames as IN. Prints the latency reported. Fails when a call leaves the host's
// floating-point state changed (sticky flags included).
//
// quellar-probe compare A B TOLERANCE: the largest difference between two renders,
// how many samples differ at all, and whether they are within TOLERANCE (of full
// scale); fails when they are not, or differ in length.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hosts/vst2-probe/probe_command.h"
#include "hosts/vst2-probe/probe_host.h"
#include "hosts/probe-files/raw_stereo.h"

namespace qprobe {

namespace {

bool ParseSetting(const std::string& text, int* index, float* value) {
  const auto eq = text.find('=');
  double v = 0;
  if (eq == std::string::npos || !ParseInt(text.substr(0, eq), index) || !ParseDouble(text.substr(eq + 1), &v))
    return false;
  *value = static_cast<float>(v);
  return true;
}

int RunRender(const tArgs& args) {
  int rate = 0, block = 0;
  if (!ParseInt(args[3], &rate) || rate <= 0 || !ParseInt(args[4], &block) || block <= 0)
    return Fail("RATE and BLOCK must be positive whole numbers");
  tStereoBuffer in;
  std::string error;
  if (!ReadRawStereo(args[1], &in, &error)) return Fail(error);
  tProbePlugin plugin;
  if (!OpenPlugin(args[0], &plugin, &error)) return Fail(error);
  qhost::tHostedEffect& fx = *plugin.effect;
  for (size_t i = 5; i < args.size(); ++i) {
    int index = 0;
    float value = 0;
    if (!ParseSetting(args[i], &index, &value) || index < 0 || index >= fx.NumParams())
      return Fail("not a setting INDEX=VALUE: " + args[i]);
    fx.SetParameter(index, value);
  }
  fx.Start(static_cast<float>(rate), block);

  tStereoBuffer out;
  out.left.assign(in.Frames(), 0.0f);
  out.right.assign(in.Frames(), 0.0f);
  std::vector<float> inL(static_cast<size_t>(block)), inR(inL), outL(inL), outR(inL);
  bool stateKept = true;
  for (size_t pos = 0; pos < in.Frames(); pos += static_cast<size_t>(block)) {
    const size_t n = std::min(static_cast<size_t>(block), in.Frames() - pos);
    std::copy_n(in.left.begin() + static_cast<long>(pos), n, inL.begin());
    std::copy_n(in.right.begin() + static_cast<long>(pos), n, inR.begin());
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    quellar::os::SetFpuState(kHostFpuState);
    fx.ProcessReplacing(ins, outs, static_cast<int32_t>(n));
    stateKept = stateKept && quellar::os::CurrentFpuState() == kHostFpuState;
    std::copy_n(outL.begin(), n, out.left.begin() + static_cast<long>(pos));
    std::copy_n(outR.begin(), n, out.right.begin() + static_cast<long>(pos));
  }
  if (!WriteRawStereo(args[2], out, &error)) return Fail(error);
  std::printf("latency %d frames %zu\n", fx.InitialDelay(), in.Frames());
  if (!stateKept) return Fail("a processing call left the host's floating-point state changed");
  return 0;
}

int RunCompare(const tArgs& args) {
  double tolerance = 0;
  if (!ParseDouble(args[2], &tolerance)) return Fail("TOLERANCE must be a number");
  tStereoBuffer a, b;
  std::string error;
  if (!ReadRawStereo(args[0], &a, &error) || !ReadRawStereo(args[1], &b, &error)) return Fail(error);
  if (a.Frames() != b.Frames() || a.Frames() == 0)
    return Fail("lengths differ or are zero: " + std::to_string(a.Frames()) + " and " + std::to_string(b.Frames()));
  double largest = 0;
  size_t differing = 0, where = 0;
  for (size_t i = 0; i < a.Frames(); ++i) {
    for (const auto& [x, y] : {std::pair{a.left[i], b.left[i]}, std::pair{a.right[i], b.right[i]}}) {
      if (!(std::isfinite(x) && std::isfinite(y))) return Fail("a sample is not finite at frame " + std::to_string(i));
      if (x == y) continue;
      ++differing;
      const double d = std::fabs(static_cast<double>(x) - static_cast<double>(y));
      if (d > largest) {
        largest = d;
        where = i;
      }
    }
  }
  std::printf("frames %zu differing-samples %zu max-difference %.3g at-frame %zu\n", a.Frames(), differing, largest,
              where);
  if (largest > tolerance) return Fail("the renders differ by more than " + args[2]);
  return 0;
}

const tProbeRegistration kRender({"render", "PLUGIN IN OUT RATE BLOCK [INDEX=VALUE]...", 5, RunRender});
const tProbeRegistration kCompare({"compare", "A B TOLERANCE", 3, RunCompare});

}  // namespace
}  // namespace qprobe
