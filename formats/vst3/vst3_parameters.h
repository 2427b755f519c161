// The parameters as a VST 3 host sees them: ids, infos, normalised values and
// their texts. The sixteen of the table keep their index as id (stable: the
// table only grows at its end); the bypass comes last under an id of its own.
// Normalised values are the table's stored values; plain values are those in
// the user units of parameter_units.h; texts are numbers in those units (words
// for switches), parsed back by the same rules.
#pragma once

#include <optional>
#include <string>

#include "core/parameter_table.h"
#include "formats/vst3/vst3_abi.h"

namespace quellar::vst3 {

inline constexpr tParamId kBypassId = 1000;
// Host quirk: some hosts count the parameters without the hidden and bypass ones
// and then lose those listed after such a parameter; the bypass is listed last.
inline constexpr int kVst3ParameterCount = kParameterCount + 1;

// A parameter by id: its table index, kParameterCount for the bypass, or nothing.
std::optional<int> IndexOfId(tParamId id);
tParamId IdOfIndex(int index);  // index 0 ... kParameterCount (the bypass)

// The info of list position `index` (0 ... kVst3ParameterCount - 1).
bool ParameterInfoOf(int index, tParameterInfo& info);

// The text of a normalised value (clamped to 0 ... 1), and back; nothing when the
// text holds no value.
std::string TextOfValue(int index, double normalized);
std::optional<double> ValueOfText(int index, const std::string& text);
double PlainOf(int index, double normalized);
double NormalizedOf(int index, double plain);

// UTF-16 of the interface and back (ASCII is all our texts hold).
void CopyToString128(const std::string& text, tString128 out);
std::string FromString128(const char16_t* text, int limit = 128);

}  // namespace quellar::vst3
