/*
 * Translates parameter ids, descriptions and display texts between the host and the rows of the
 * parameter table, keeping no state between calls. Ranges and defaults go out through UserValueOf.
 * Text coming in is trimmed, read as a word or a number according to the row's unit, and clamped
 * to the row's range.
 */
#include "formats/clap/clap_params.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/parameter_texts.h"
#include "core/parameter_units.h"

namespace quellar::clap {

namespace {

const tParameterInfo& Row(int index) { return kParameterTable[static_cast<size_t>(index)]; }

// The name without the padding the VST 2 texts carry.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A number in six significant digits, e.g. "-3.5", "237.5", "0.00390625" -> "0.00390625":
// read back and written again it gives the same text (a float holds them all).
std::string NumberText(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(v), std::chars_format::general, 6);
  return std::string(text, result.ptr);
}

bool SameWord(std::string_view a, std::string_view b) {
  // Sizes are compared first because std::equal reads as many characters from b as a holds. The
  // casts are needed since std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The number at the start of `s` (after spaces); nullopt when there is none.
std::optional<double> LeadingNumber(std::string_view s) {
  s = Trimmed(s);
  // std::from_chars accepts no leading plus sign, so one is dropped here. It stops at the first
  // character outside the number, so "-3.5 dB" gives -3.5; it also reads "inf" and "nan", which
  // the isfinite test rejects.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0.0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (error != std::errc() || end == s.data() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<int> ParameterOfId(tId id) {
  if (id >= static_cast<tId>(kParameterCount)) return std::nullopt;
  return static_cast<int>(id);
}

tParamInfo ParamInfoOf(int index) {
  tParamInfo info{};
  info.id = IdOfParameter(index);
  info.flags = kParamIsAutomatable;
  if (IsSwitch(index)) info.flags |= kParamIsStepped | kParamIsEnum;
  const std::string_view name = Trimmed(Row(index).Name);
  // info starts zeroed and its last byte is never written, so the name stays terminated even when
  // cut.
  std::memcpy(info.name, name.data(), std::min(name.size(), sizeof info.name - 1));
  info.minValue = UserValueOf(index, 0.0f);
  info.maxValue = UserValueOf(index, 1.0f);
  info.defaultValue = UserValueOf(index, Row(index).Default);
  return info;
}

std::string UserValueText(int index, double user) {
  if (!IsParameter(index)) return {};
  const bool on = user > 0.5;
  switch (Row(index).User) {
    case tUserUnit::Mode: return on ? "Isolate" : "Remove";
    case tUserUnit::Toggle: return on ? "On" : "Off";
    case tUserUnit::Decibel: return NumberText(user) + " dB";
    case tUserUnit::BassHz:
    case tUserUnit::TrebHz: return NumberText(user) + " Hz";
    case tUserUnit::Percent: return RoundedText(static_cast<float>(user)) + "%";
    case tUserUnit::Fraction: return NumberText(user);
    case tUserUnit::PitchHz: return PitchText(static_cast<float>(user));
    case tUserUnit::Octaves: return NumberText(user) + " oct";
    case tUserUnit::PiMultiple: return NumberText(user) + " pi";
  }
  return {};
}

std::optional<double> UserValueOfText(int index, std::string_view text) {
  if (!IsParameter(index)) return std::nullopt;
  text = Trimmed(text);
  const tUserUnit unit = Row(index).User;
  std::optional<double> user;
  if (unit == tUserUnit::Mode || unit == tUserUnit::Toggle) {
    for (const char* word : {"isolate", "on", "yes"})
      if (SameWord(text, word)) user = 1.0;
    for (const char* word : {"remove", "off", "no"})
      if (SameWord(text, word)) user = 0.0;
    if (!user) {
      // No word matched, so a number decides: "1" gives 1.0, while "0.5" gives 0.0, the same
      // strict threshold as in UserValueText.
      user = LeadingNumber(text);
      if (user) *user = *user > 0.5 ? 1.0 : 0.0;
    }
  } else if (const size_t open = text.find('('); unit == tUserUnit::PitchHz && open != std::string_view::npos) {
    user = LeadingNumber(text.substr(open + 1));  // "F#3 (185)": the frequency in Hz
  } else {
    // A pitch without a bracket comes here too: "185" reads as 185, but a bare "F#3" does not
    // start with a number and gives nullopt.
    user = LeadingNumber(text);
  }
  if (!user) return std::nullopt;
  const double lo = UserValueOf(index, 0.0f), hi = UserValueOf(index, 1.0f);
  // std::clamp needs the lower bound first, so min and max order the two ends whichever way the
  // unit runs.
  return std::clamp(*user, std::min(lo, hi), std::max(lo, hi));
}

}  // namespace quellar::clap
