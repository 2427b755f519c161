/*
 * Turns a set of parameter values into text and back. Writing goes through the table in order, but
 * reading finds each parameter by its symbol, so rows may be reordered while a renamed symbol no
 * longer finds its saved value. Reading gives a complete set of values or nothing, so a caller has
 * no half-read state to deal with.
 */
#include "formats/clap/clap_state.h"

#include <charconv>
#include <cmath>

namespace quellar::clap {

namespace {

constexpr std::string_view kMagic = "quellar-clap-state ";
constexpr std::string_view kEnd = "end";

// The next line of `text` (without its newline); false when no complete line is left.
bool NextLine(std::string_view& text, std::string_view* line) {
  const size_t newline = text.find('\n');
  if (newline == std::string_view::npos) return false;
  *line = text.substr(0, newline);
  text.remove_prefix(newline + 1);
  return true;
}

int ParameterOfSymbol(std::string_view symbol) {
  for (int i = 0; i < kParameterCount; ++i)
    if (symbol == kParameterTable[static_cast<size_t>(i)].Symbol) return i;
  return -1;
}

}  // namespace

std::string StateText(const tParameterValues& values) {
  std::string text(kMagic);
  text += std::to_string(kStateVersion) + "\n";
  for (int i = 0; i < kParameterCount; ++i) {
    char number[32];
    // Without a format or precision, to_chars gives the shortest text that reads back exactly,
    // with a point whatever the locale. 32 characters hold any float in this form.
    const auto result = std::to_chars(number, number + sizeof number, values[i]);
    text += kParameterTable[static_cast<size_t>(i)].Symbol;
    text += ' ';
    text.append(number, result.ptr);
    text += '\n';
  }
  text += kEnd;
  text += '\n';
  return text;
}

std::optional<tParameterValues> ValuesOfState(std::string_view text) {
  if (text.size() > kStateLimit) return std::nullopt;
  std::string_view line;
  if (!NextLine(text, &line) || !line.starts_with(kMagic)) return std::nullopt;
  line.remove_prefix(kMagic.size());
  int version = 0;
  const auto [versionEnd, versionError] = std::from_chars(line.data(), line.data() + line.size(), version);
  // The number must fill the rest of the line: "1" passes, while "1x", "0" and an empty rest are
  // refused.
  if (versionError != std::errc() || versionEnd != line.data() + line.size() || version < 1) return std::nullopt;

  tParameterValues values;  // what a state leaves out keeps its default
  while (NextLine(text, &line)) {
    // Text after the end line is not looked at.
    if (line == kEnd) return values;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) {
      if (version > kStateVersion) continue;  // a later version's line of another form
      return std::nullopt;
    }
    const int index = ParameterOfSymbol(line.substr(0, space));
    if (index < 0) continue;  // a parameter this version does not know
    const std::string_view number = line.substr(space + 1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars also accepts "inf" and "nan", hence the separate finite test.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    // Switches are stored as exactly 0 or 1. If a symbol occurs twice, the later line wins.
    values[index] = IsSwitch(index) ? (SwitchOn(value) ? 1.0f : 0.0f) : value;
  }
  return std::nullopt;  // no "end": the stream stopped short
}

}  // namespace quellar::clap
