/*
 * Translates between what a host handles (ids, values from 0 to 1, UTF-16 texts) and the core's
 * table indices and user units. A host's id first goes through IndexOfId; the other functions take
 * the resulting index, in which kParameterCount stands for the bypass, a parameter with no table
 * entry. Only ParameterInfoOf checks its index. Values are clamped on the way in or out, and no
 * state is kept between calls.
 */
#include "formats/vst3/vst3_parameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/parameter_units.h"

namespace quellar::vst3 {

namespace {

const char* UnitText(int index) {
  if (index == kParameterCount) return "";
  switch (kParameterTable[static_cast<size_t>(index)].User) {
    case tUserUnit::Decibel: return "dB";
    case tUserUnit::BassHz:
    case tUserUnit::TrebHz:
    case tUserUnit::PitchHz: return "Hz";
    case tUserUnit::Percent: return "%";
    case tUserUnit::Octaves: return "oct";
    case tUserUnit::PiMultiple: return "pi";
    case tUserUnit::Mode:
    case tUserUnit::Toggle:
    case tUserUnit::Fraction: return "";
  }
  return "";
}

// The bypass test comes first because the bypass has no row in the table.
bool IsStepped(int index) { return index == kParameterCount || IsSwitch(index); }
bool IsMode(int index) { return index == kIsolate; }

std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t from = 0;
  while (from < s.size() && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
  return s.substr(from);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// NaN is caught first because std::clamp cannot order it and would not bring it into range.
double Clamped(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

// With sixteen table entries, id 15 gives 15, id 1000 gives 16, and id 16 gives nothing.
std::optional<int> IndexOfId(tParamId id) {
  if (id == kBypassId) return kParameterCount;
  if (id < static_cast<tParamId>(kParameterCount)) return static_cast<int>(id);
  return std::nullopt;
}

tParamId IdOfIndex(int index) { return index == kParameterCount ? kBypassId : static_cast<tParamId>(index); }

bool ParameterInfoOf(int index, tParameterInfo& info) {
  if (index < 0 || index >= kVst3ParameterCount) return false;
  // Clearing the record also zeroes the unused tails of the text arrays.
  std::memset(&info, 0, sizeof info);
  info.id = IdOfIndex(index);
  const bool bypass = index == kParameterCount;
  const std::string title = bypass ? "Bypass" : Trimmed(kParameterTable[static_cast<size_t>(index)].Name);
  CopyToString128(title, info.title);
  CopyToString128(title, info.shortTitle);
  CopyToString128(UnitText(index), info.units);
  info.stepCount = IsStepped(index) ? 1 : 0;
  info.defaultNormalizedValue = bypass ? 0.0 : kParameterTable[static_cast<size_t>(index)].Default;
  info.unitId = 0;  // the root unit
  info.flags = kParamCanAutomate | (bypass ? kParamIsBypass : 0);
  return true;
}

std::string TextOfValue(int index, double normalized) {
  const double v = Clamped(normalized);
  if (IsStepped(index)) {
    const bool on = SwitchOn(static_cast<float>(v));
    if (IsMode(index)) return on ? "Isolate" : "Remove";
    return on ? "On" : "Off";
  }
  // Six significant digits: a text read back gives a value whose text is the same.
  double user = UserValueOf(index, static_cast<float>(v));
  if (user == 0.0) user = 0.0;  // no "-0"
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", user);
  return text;
}

// Words are tried first, then a number. strtod stops at the first character it cannot use, so "-6
// dB" is read as -6 and the unit is ignored.
std::optional<double> ValueOfText(int index, const std::string& text) {
  const std::string t = Lower(Trimmed(text));
  if (t.empty()) return std::nullopt;
  if (IsStepped(index)) {
    if (t == "isolate" || t == "on" || t == "yes") return 1.0;
    if (t == "remove" || t == "off" || t == "no") return 0.0;
  }
  char* end = nullptr;
  const double number = std::strtod(t.c_str(), &end);
  // strtod also accepts "inf" and "nan", which are refused here.
  if (end == t.c_str() || !std::isfinite(number)) return std::nullopt;
  if (IsStepped(index)) return number > 0.5 ? 1.0 : 0.0;
  return Clamped(ValueOfUser(index, number));
}

double PlainOf(int index, double normalized) {
  const double v = Clamped(normalized);
  if (IsStepped(index)) return SwitchOn(static_cast<float>(v)) ? 1.0 : 0.0;
  return UserValueOf(index, static_cast<float>(v));
}

double NormalizedOf(int index, double plain) {
  if (IsStepped(index)) return plain > 0.5 ? 1.0 : 0.0;
  return Clamped(ValueOfUser(index, plain));
}

void CopyToString128(const std::string& text, tString128 out) {
  size_t i = 0;
  // Stopping at 127 leaves room for the terminator.
  for (; i < text.size() && i < 127; ++i) out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  out[i] = 0;
}

std::string FromString128(const char16_t* text, int limit) {
  std::string s;
  if (!text) return s;
  // The limit ends the loop when the host's array has no terminator. Each non-ASCII unit becomes
  // one "?".
  for (int i = 0; i < limit && text[i]; ++i) s.push_back(text[i] < 128 ? static_cast<char>(text[i]) : '?');
  return s;
}

}  // namespace quellar::vst3
