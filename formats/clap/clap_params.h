// The sixteen parameters as CLAP shows them: the id of each is its index in the
// parameter table (stable as the table's order, on which the VST 2 automation
// depends too); values are in the unit a user reads (tUserUnit: dB, Hz, %,
// octaves, multiples of pi; switches 0 or 1), converted to and from the stored
// values by core/parameter_units.h at this boundary only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/parameter_table.h"
#include "formats/clap/clap_abi.h"

namespace quellar::clap {

// The parameter of a CLAP id; nullopt for an id that names none.
std::optional<int> ParameterOfId(tId id);
constexpr tId IdOfParameter(int index) { return static_cast<tId>(index); }

// The host's description of parameter `index`: name, range and default in its
// user unit, flags (automatable; a switch stepped and an enum).
tParamInfo ParamInfoOf(int index);

// A user value (in the parameter's unit) as the host shows it, e.g. "-3.5 dB",
// "200 Hz", "10%", "F#3 (185)", "1.75 oct", "0.0625 pi", "Isolate": numbers in six
// significant digits (stable when read back), the core's pitch and percent texts.
std::string UserValueText(int index, double user);
// The inverse: a text as UserValueText writes it, or a plain number in the
// parameter's unit (a pitch also as "NOTE (Hz)", a switch also as a word),
// clamped to the range; nullopt when it reads as no value.
std::optional<double> UserValueOfText(int index, std::string_view text);

}  // namespace quellar::clap
