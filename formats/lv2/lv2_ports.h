// The LV2 plug-in's identity and port layout, shared by the DSP, the UI and the
// generator of the bundle's description: the audio ports, then one control input
// per row of the parameter table (in the units a user reads, see
// parameter_units.h), then the latency output.
#pragma once

#include <cstdint>
#include <string>

#include "core/parameter_table.h"

namespace quellar::lv2 {

inline constexpr const char* kPluginUri = "http://quellar.example.org/plugins/quellar";
inline constexpr const char* kUiUri = "http://quellar.example.org/plugins/quellar#ui";
// The plug-in's licence, MIT (see LICENSE), under the address LV2 descriptions
// commonly give it.
inline constexpr const char* kLicenseUri = "http://opensource.org/licenses/MIT";
inline constexpr const char* kDspBinary = "quellar_dsp.so";
inline constexpr const char* kUiBinary = "quellar_ui.so";

enum tPort : uint32_t {
  kPortInLeft = 0,
  kPortInRight,
  kPortOutLeft,
  kPortOutRight,
  kPortFirstParameter,
  kPortLatency = kPortFirstParameter + kParameterCount,
  kPortCount
};

constexpr uint32_t PortOfParameter(int index) { return kPortFirstParameter + static_cast<uint32_t>(index); }
// The parameter a port carries, or -1 for the audio and latency ports.
constexpr int ParameterOfPort(uint32_t port) {
  return port >= kPortFirstParameter && port < kPortLatency ? static_cast<int>(port - kPortFirstParameter) : -1;
}

// The port symbol, the table's Symbol column ("bass_cutoff"), and the label, made
// from the table's name ("BassCutoff   " is "Bass cutoff"); "" for no parameter.
std::string PortSymbol(int index);
std::string PortLabel(int index);

}  // namespace quellar::lv2
