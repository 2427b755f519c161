// quellar-probe demo-mix OUT RATE SECONDS: the demo song's mix as a raw stereo
// file, the input the two builds of the plug-in render (Linux only: the song is
// made once, so that both read the same samples).
#include "measure/demo_mix.h"
#include "hosts/vst2-probe/probe_command.h"
#include "hosts/probe-files/raw_stereo.h"

namespace qprobe {

namespace {

int RunDemoMix(const tArgs& args) {
  int rate = 0;
  double seconds = 0;
  if (!ParseInt(args[1], &rate) || rate <= 0 || !ParseDouble(args[2], &seconds) || seconds <= 0)
    return Fail("RATE and SECONDS must be positive");
  const auto frames = static_cast<size_t>(seconds * rate);
  demo::tDemoParts parts = demo::MakeDemoParts(rate, frames);
  tStereoBuffer mix;
  mix.left = std::move(parts.mix.left);
  mix.right = std::move(parts.mix.right);
  std::string error;
  if (!WriteRawStereo(args[0], mix, &error)) return Fail(error);
  return 0;
}

const tProbeRegistration kDemoMix({"demo-mix", "OUT RATE SECONDS", 3, RunDemoMix});

}  // namespace
}  // namespace qprobe
