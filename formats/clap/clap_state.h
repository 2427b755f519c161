// The plug-in's saved state: the sixteen stored values (0 ... 1, as the host's
// VST 2 automation sees them) under the parameter table's symbols, as text:
//
//   quellar-clap-state 1
//   isolate 0
//   gain 0.5
//   ...
//   end
//
// Each value is written in the fewest digits that read back as the same float.
// A state of a later version is read for what it holds that this version knows
// (unknown lines are skipped, parameters it lacks take their defaults); a stream
// that is short (no "end"), damaged (a bad header or value) or larger than any
// state is refused as a whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/parameter_table.h"

namespace quellar::clap {

inline constexpr int kStateVersion = 1;
inline constexpr std::size_t kStateLimit = 64 * 1024;  // no state of ours comes near it

std::string StateText(const tParameterValues& values);
std::optional<tParameterValues> ValuesOfState(std::string_view text);

}  // namespace quellar::clap
