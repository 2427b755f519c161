// The bundle's description in Turtle, made from the parameter table: the manifest
// (what the bundle holds and which binaries), the plug-in's own file (ports,
// ranges, units, the UI) and its presets. tools: lv2-ttlgen writes them at build time.
#pragma once

#include <string>

namespace quellar::lv2 {

inline constexpr const char* kPluginTtlName = "quellar.ttl";
inline constexpr const char* kPresetsTtlName = "presets.ttl";

std::string ManifestTtl();
// latencyMaximum: the longest delay the latency port reports (at the highest rate).
std::string PluginTtl(int latencyMaximum);
// The presets of core/presets.h, every port's value in its user unit.
std::string PresetsTtl();
// A preset's URI: the plug-in's, with the preset's name as fragment.
std::string PresetUri(const char* name);

// A float as a Turtle number literal that reads back as the same float: the
// shortest such decimal, always with a point ("100.0", "0.6", "-20.0").
std::string TurtleNumber(float value);

}  // namespace quellar::lv2
