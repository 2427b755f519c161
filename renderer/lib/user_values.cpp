#include "renderer/lib/user_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/parameter_table.h"
#include "core/parameter_units.h"

namespace qhost {

namespace {

using quellar::kParameterTable;
using quellar::tUserUnit;

// Values a little outside a range still count as its edge: the faceplate's C5 is
// 523.25 Hz, the table's top 523.2 Hz, and a typed value may be rounded.
constexpr double kEdgeTolerance = 1e-3;

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Replaces every `from` in `s` with `to`.
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

const quellar::tParameterInfo& Info(int index) { return kParameterTable[static_cast<size_t>(index)]; }
std::string NameOf(int index) { return Trimmed(Info(index).Name); }

// A decimal number at the start of `s` (sign, digits, point, exponent); its length, or 0.
size_t NumberAt(const std::string& s, double* value) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
    digits |= s[i] != '.';
    ++i;
  }
  if (!digits) return 0;
  if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      i = j;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
  }
  double v = 0;
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  const auto [ptr, ec] = std::from_chars(first, s.data() + i, v);
  if (ec != std::errc() || ptr != s.data() + i || !std::isfinite(v)) return 0;
  *value = v;
  return i;
}

// A value split into its number and unit: "3pi/4" is 3 / 4 in "pi", "1/4 pi" the
// same, "pi" is 1 in "pi", "-6 dB" is -6 in "db". The unit comes lowercased, with
// the Greek pi as "pi". False when there is no number where one is needed.
struct tQuantity {
  double number = 0;
  std::string unit;
};

bool Divide(std::string* rest, double* number) {
  if (rest->empty() || (*rest)[0] != '/') return true;
  double d = 0;
  const std::string tail = Trim(rest->substr(1));
  const size_t n = NumberAt(tail, &d);
  if (n == 0 || d == 0) return false;
  *number /= d;
  *rest = Trim(tail.substr(n));
  return true;
}

bool SplitQuantity(const std::string& text, tQuantity* q) {
  std::string s = Replaced(Lower(Trim(text)), "\xCF\x80", "pi");  // U+03C0
  double number = 1;
  const size_t n = NumberAt(s, &number);
  std::string rest = Trim(s.substr(n));
  if (!Divide(&rest, &number)) return false;
  // The unit runs to a '/' or the end.
  const size_t slash = rest.find('/');
  std::string unit = Trim(rest.substr(0, slash));
  rest = slash == std::string::npos ? "" : rest.substr(slash);
  if (n == 0 && unit != "pi") return false;
  if (!Divide(&rest, &number) || !rest.empty()) return false;
  q->number = number;
  q->unit = unit;
  return true;
}

// The units a user may write for each kind, with the factor to the kind's own unit.
struct tUnitName {
  const char* name;
  double factor;
};
struct tUnitRule {
  tUserUnit unit;
  std::vector<tUnitName> names;  // empty: bare numbers (the host's value) only
  const char* shown;             // the unit in messages
  const char* example;           // a value as the faceplate reads it
};

const std::vector<tUnitRule>& UnitRules() {
  static const std::vector<tUnitRule> rules = {
      {tUserUnit::Mode, {}, "", "Yes"},
      {tUserUnit::Toggle, {}, "", "Yes"},
      {tUserUnit::Decibel, {{"db", 1}}, "dB", "+6dB"},
      {tUserUnit::BassHz, {{"hz", 1}, {"khz", 1000}}, "Hz", "120Hz"},
      {tUserUnit::TrebHz, {{"hz", 1}, {"khz", 1000}}, "Hz", "8kHz"},
      {tUserUnit::Percent, {{"%", 1}}, "%", "15%"},
      {tUserUnit::Fraction, {}, "", "0.5"},
      {tUserUnit::PitchHz, {{"hz", 1}, {"khz", 1000}}, "Hz", "C3"},
      {tUserUnit::Octaves,
       {{"oct", 1}, {"octave", 1}, {"octaves", 1}, {"st", 1.0 / 12}, {"semitones", 1.0 / 12}},
       "oct",
       "2oct"},
      {tUserUnit::PiMultiple, {{"pi", 1}}, "pi", "0.25pi"},
  };
  return rules;
}

const tUnitRule& RuleOf(int index) {
  for (const auto& s : UnitRules())
    if (s.unit == Info(index).User) return s;
  return UnitRules().front();
}

std::string Number(double v, bool plus = false) {
  char buf[32];
  std::snprintf(buf, sizeof buf, plus && v > 0 ? "%+.6g" : "%.6g", v);
  return buf;
}

bool Word(const std::string& text, std::initializer_list<const char*> words) {
  const std::string t = Lower(Trim(text));
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return t == w; });
}

// The host value of a user value: the ends of the range (and beyond) are the host's 0
// and 1 exactly, whatever the unit's rounding; between them the unit's inverse, with
// every digit the user typed.
float HostOfUser(int index, double user) {
  if (user <= quellar::UserValueOf(index, 0.0f)) return 0.0f;
  if (user >= quellar::UserValueOf(index, 1.0f)) return 1.0f;
  return std::clamp(quellar::ValueOfUser(index, user), 0.0f, 1.0f);
}

bool IsSwitchUnit(tUserUnit u) { return u == tUserUnit::Mode || u == tUserUnit::Toggle; }

}  // namespace

int TableParameterOf(const std::string& key) {
  const std::string k = Lower(Trim(key));
  if (k.empty()) return -1;
  if (k == "mode") return quellar::kIsolate;
  for (int i = 0; i < quellar::kParameterCount; ++i)
    if (k == Lower(NameOf(i)) || k == Info(i).Symbol) return i;
  int index = -1;
  const auto [ptr, ec] = std::from_chars(k.data(), k.data() + k.size(), index);
  if (ec == std::errc() && ptr == k.data() + k.size() && quellar::IsParameter(index)) return index;
  return -1;
}

bool IsolateSet(const std::vector<tParameterSetting>& settings) {
  bool isolate = quellar::SwitchOn(quellar::kParameterTable[quellar::kIsolate].Default);
  for (const auto& s : settings)
    if (TableParameterOf(s.key) == quellar::kIsolate) isolate = quellar::SwitchOn(s.value);
  return isolate;
}

bool NoteNameToHz(const std::string& text, double* hz) {
  const std::string s = Trim(text);
  if (s.empty()) return false;
  static const int kPitchClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kPitchClass[letter - 'A'];
  std::string rest = s.substr(1);
  for (const auto& [mark, step] :
       {std::pair<const char*, int>{"#", 1}, {"\xE2\x99\xAF", 1}, {"b", -1}, {"\xE2\x99\xAD", -1}}) {
    if (rest.rfind(mark, 0) == 0) {
      semitone += step;
      rest = rest.substr(std::string(mark).size());
      break;
    }
  }
  int octave = 0;
  const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), octave);
  if (rest.empty() || ec != std::errc() || ptr != rest.data() + rest.size() || octave < -1 || octave > 9) return false;
  const int midi = 12 * (octave + 1) + semitone;
  *hz = 440.0 * std::exp2((midi - 69) / 12.0);
  return true;
}

std::string AcceptedValues(int index) {
  if (!quellar::IsParameter(index)) return "a number";
  const tUnitRule& rule = RuleOf(index);
  const std::string host = "a host value from 0 to 1";
  const std::string name = NameOf(index);
  switch (rule.unit) {
    case tUserUnit::Mode: return "Yes or No (as Mode: Remove or Isolate), or " + host;
    case tUserUnit::Toggle: return "Yes or No (On or Off), or " + host;
    case tUserUnit::Fraction: return "a number from 0 to 1";
    default: break;
  }
  const double lo = quellar::UserValueOf(index, 0.0f), hi = quellar::UserValueOf(index, 1.0f);
  const bool signedUnit = rule.unit == tUserUnit::Decibel;
  std::string range = Number(lo, signedUnit) + " to " + Number(hi, signedUnit) + " " + rule.shown;
  if (rule.unit == tUserUnit::PitchHz) range = "a note from C2 to C5 or " + range;
  if (rule.unit == tUserUnit::TrebHz) range += " or Off";
  if (rule.unit == tUserUnit::PiMultiple) range = "1/" + Number(1 / lo) + " to " + Number(hi) + " pi";
  std::string example = name + "=" + rule.example;
  if (rule.unit == tUserUnit::PiMultiple) example += " or " + name + "=pi/4";
  return range + " (as in " + example + "), or " + host;
}

std::string HostValueText(float value) {
  std::array<char, 48> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return ec == std::errc() ? std::string(buf.data(), end) : Number(value);
}

std::string UserValueText(int index, float value) {
  if (!quellar::IsParameter(index)) return HostValueText(value);
  const tUnitRule& rule = RuleOf(index);
  if (IsSwitchUnit(rule.unit)) {
    if (value == 1.0f) return "Yes";
    if (value == 0.0f) return "No";
    return HostValueText(value);
  }
  if (rule.names.empty() || !(value >= 0.0f && value <= 1.0f)) return HostValueText(value);
  // The user values that give `value` lie between the first that reaches it and the
  // first beyond it (HostOfUser grows with the user value); found by halving the range.
  const double lo = quellar::UserValueOf(index, 0.0f), hi = quellar::UserValueOf(index, 1.0f);
  auto first = [&](auto reached) {
    double a = lo, b = hi;
    for (double m; (m = a + (b - a) / 2) > a && m < b;) (reached(m) ? b : a) = m;
    return b;
  };
  const double from = first([&](double u) { return HostOfUser(index, u) >= value; });
  const double to = first([&](double u) { return HostOfUser(index, u) > value; });
  const double user = from + (to - from) / 2;
  // The fewest decimals that read back as `value`.
  const char* format = rule.unit == tUserUnit::Decibel ? "%+.*f" : "%.*f";
  std::string text;
  for (int decimals = 0; decimals <= 17; ++decimals) {
    char number[64];
    std::snprintf(number, sizeof number, format, decimals, user);
    if (std::strtod(number, nullptr) == 0) std::snprintf(number, sizeof number, "%.*f", decimals, 0.0);
    text = std::string(number) + rule.shown;
    tParameterSetting back;
    std::string error;
    if (ParseUserSetting(NameOf(index) + "=" + text, &back, &error) && back.value == value) break;
  }
  return text;
}

std::string SettableNames() {
  std::string names = "Mode";
  for (int i = 1; i < quellar::kParameterCount; ++i) names += ", " + NameOf(i);
  return names;
}

bool ParseUserSetting(const std::string& text, tParameterSetting* setting, std::string* error) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    *error = "--set expects NAME=VALUE, got '" + text + "'";
    return false;
  }
  const std::string key = text.substr(0, eq);
  const int index = TableParameterOf(key);
  if (index < 0) {
    // A bare number under another name or index may be meant for another plug-in
    // (--plugin), which decides when it is loaded; anything else is no parameter here.
    float bare = 0;
    if (ParseFloatStrict(text.substr(eq + 1), &bare) || ParseFloatStrict(Trim(key), &bare))
      return ParseSetting(text, setting, error);
    *error = "--set " + text + ": unknown parameter '" + Trim(key) + "'; the parameters are " + SettableNames();
    return false;
  }

  const bool asMode = Lower(Trim(key)) == "mode";
  const std::string name = NameOf(index);
  const std::string valueText = Trim(text.substr(eq + 1));
  const tUnitRule& rule = RuleOf(index);
  auto fail = [&](const std::string& why) {
    const std::string accepted =
        asMode ? "Mode takes Remove or Isolate, or a host value from 0 to 1" : name + " takes " + AcceptedValues(index);
    *error = "--set " + text + ": " + why + "; " + accepted;
    return false;
  };
  auto take = [&](float value) {
    setting->key = name;
    setting->value = value;
    return true;
  };
  if (valueText.empty()) return fail("no value");

  if (IsSwitchUnit(rule.unit)) {
    const bool mode = rule.unit == tUserUnit::Mode;
    if (Word(valueText, {"yes", "on", "true"}) || (mode && Word(valueText, {"isolate"}))) return take(1.0f);
    if (Word(valueText, {"no", "off", "false"}) || (mode && Word(valueText, {"remove"}))) return take(0.0f);
  }
  if (rule.unit == tUserUnit::TrebHz && Word(valueText, {"off"})) return take(1.0f);

  double user = 0;
  bool haveUser = false;
  if (rule.unit == tUserUnit::PitchHz && NoteNameToHz(valueText, &user)) haveUser = true;
  if (!haveUser) {
    tQuantity q;
    if (!SplitQuantity(valueText, &q)) return fail("'" + valueText + "' is not a number");
    if (q.unit.empty()) {
      // A bare number is the host's value.
      if (q.number >= 0 && q.number <= 1) return take(static_cast<float>(q.number));
      const bool hasUnit = !rule.names.empty();
      const double lo = quellar::UserValueOf(index, 0.0f), hi = quellar::UserValueOf(index, 1.0f);
      if (hasUnit && q.number >= lo && q.number <= hi)
        return fail(std::string("a bare number is the host's value, from 0 to 1 (for ") + rule.shown + " write " +
                    valueText + rule.shown + ")");
      return fail(valueText + " is out of range");
    }
    const auto unit =
        std::find_if(rule.names.begin(), rule.names.end(), [&](const tUnitName& u) { return q.unit == u.name; });
    if (unit == rule.names.end()) return fail("unknown unit '" + q.unit + "'");
    user = q.number * unit->factor;
    haveUser = true;
  }
  const double lo = quellar::UserValueOf(index, 0.0f), hi = quellar::UserValueOf(index, 1.0f);
  if (!(user >= lo - kEdgeTolerance * std::fabs(lo) && user <= hi + kEdgeTolerance * std::fabs(hi)))
    return fail(valueText + " is out of range");
  return take(HostOfUser(index, user));
}

}  // namespace qhost
