// jalv's console front end loads each preset as a host does (its "presets"
// command lists those it found through the manifest, "preset" loads one) and lists the control
// values it then hands the plug-in: the table's, in the ports' user units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "core/parameter_units.h"
#include "core/presets.h"
#include "formats/lv2/lv2_ports.h"
#include "formats/lv2/ttl_writer.h"
#include "tests/renderer/support/tool_runner.h"

using namespace quellar;

namespace {

// Runs jalv on a JACK server of its own (dummy driver), loads the preset and
// returns the last listing of its controls, symbol to value.
std::map<std::string, double> ControlsAfterLoading(const std::string& presetUri) {
  const std::string server = "quellar-preset-" + std::to_string(getpid());
  const std::string script =
      "JACK_DEFAULT_SERVER=$3 JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1; export JACK_DEFAULT_SERVER "
      "JACK_NO_START_SERVER JACK_NO_AUDIO_RESERVATION\n"
      "\"$1\" --no-realtime -n \"$3\" -d dummy -r 48000 >/dev/null 2>&1 & jackd=$!\n"
      "sleep 1\n"
      "(sleep 3; echo presets; echo \"preset $5\"; sleep 1; echo controls; sleep 1) | timeout 60 \"$2\" \"$4\"\n"
      "status=$?\nkill $jackd; wait $jackd\nexit $status\n";
  const auto run = tooltest::Run("/bin/sh", {"-c", script, "sh", QUELLAR_JACKD, QUELLAR_JALV_CONSOLE, server,
                                             lv2::kPluginUri, presetUri});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  std::map<std::string, double> controls;
  const size_t last = run.out.rfind("isolate = ");
  if (last == std::string::npos) return controls;
  std::istringstream lines(run.out.substr(last));
  std::string symbol, equals;
  double value = 0;
  while (lines >> symbol >> equals >> value && equals == "=") controls[symbol] = value;
  return controls;
}

TEST(JalvPresets, LoadingAPresetSetsTheTablesValues) {
  for (const tPreset& p : Presets()) {
    SCOPED_TRACE(p.Name);
    const auto controls = ControlsAfterLoading(lv2::PresetUri(p.Name));
    ASSERT_EQ(controls.size(), size_t(kParameterCount));
    for (int i = 0; i < kParameterCount; ++i) {
      const double want = UserValueOf(i, p.Values[i]);
      ASSERT_TRUE(controls.count(lv2::PortSymbol(i))) << lv2::PortSymbol(i);
      // jalv prints six decimals.
      EXPECT_NEAR(controls.at(lv2::PortSymbol(i)), want, 1e-6 + 1e-6 * std::fabs(want)) << lv2::PortSymbol(i);
    }
  }
}

}  // namespace
