// Named starting points a user picks in one word. This table is the only place
// their values live: the LV2 bundle's presets, the VST 2 program files and the
// renderer all read it.
#pragma once

#include <span>
#include <string_view>

#include "core/parameter_table.h"

namespace quellar {

struct tPreset {
  const char* Name;         // one lower-case word, e.g. "karaoke"
  const char* Description;  // one line: what it is for
  tParameterValues Values;  // all sixteen, as the host stores them (0 ... 1)
};

// Every preset, in the order they are listed to the user.
std::span<const tPreset> Presets();

// The preset of that name, case-insensitive; nullptr when there is none.
const tPreset* FindPreset(std::string_view name);

}  // namespace quellar
