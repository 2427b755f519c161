// The presets through CLAP's preset discovery: one provider, whose one location
// is the plug-in itself (kind "plugin", no path), holding the presets of
// core/presets.h, each with its name as the load key; preset-load's
// from_location with that key loads it (TClapPlugin::LoadPreset).
#pragma once

#include "formats/clap/clap_abi.h"

namespace quellar::clap {

inline constexpr char kPresetProviderId[] = "org.example.quellar.presets";

extern const tPresetDiscoveryFactory kPresetDiscoveryFactory;

}  // namespace quellar::clap
