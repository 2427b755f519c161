/*
 * Turns NAME=VALUE text into parameter values and puts them on a hosted effect. ParseSetting
 * splits the text and lets ParseFloatStrict judge the value, with no effect needed yet.
 * ApplySettings then sends the keys through ResolveParameter and, when one fails, ends its message
 * with ParameterNames.
 */
#include "renderer/lib/parameter_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qhost {

bool ParseFloatStrict(const std::string& text, float* value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;  // from_chars takes no plus sign
  if (begin == end) return false;
  float v = 0.0f;
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  // ptr must have reached the end, so "0.5x" fails although 0.5 was read; from_chars also accepts
  // "inf" and "nan", which isfinite turns away. *value is left alone on failure.
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool ParseSetting(const std::string& text, tParameterSetting* setting, std::string* error) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) {
    *error = "--set expects NAME=VALUE, got '" + text + "'";
    return false;
  }
  const std::string value = text.substr(eq + 1);
  // A second '=' stays in the value: "a=b=1" gives the value "b=1" and fails here.
  if (!ParseFloatStrict(value, &setting->value)) {
    *error = "--set " + text.substr(0, eq) + ": '" + value + "' is not a number";
    return false;
  }
  setting->key = text.substr(0, eq);
  return true;
}

int ResolveParameter(tHostedEffect& effect, const std::string& key) {
  const int byName = effect.FindParameter(key);
  if (byName >= 0) return byName;
  // Nine digits at most, so the largest index read is 999999999, which fits an int.
  if (key.empty() || key.size() > 9) return -1;
  int index = 0;
  const auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
  if (ec != std::errc() || ptr != key.data() + key.size()) return -1;
  return index >= 0 && index < effect.NumParams() ? index : -1;
}

std::string ParameterNames(tHostedEffect& effect) {
  constexpr int kListed = 32;
  const int n = effect.NumParams();
  if (n <= 0) return "the plug-in has no parameters";
  std::string names = "the parameters are ";
  for (int i = 0; i < std::min(n, kListed); ++i) names += (i ? ", " : "") + Trimmed(effect.ParamName(i));
  if (n > kListed) names += " and " + std::to_string(n - kListed) + " more (see --info)";
  return names;
}

bool ApplySettings(tHostedEffect& effect, const std::vector<tParameterSetting>& settings, std::string* error) {
  // indices[i] belongs to settings[i]; a key given twice is set twice, the later value last.
  std::vector<int> indices;
  for (const auto& s : settings) {
    const int index = ResolveParameter(effect, s.key);
    if (index < 0) {
      *error = "unknown parameter '" + s.key + "'; " + ParameterNames(effect);
      return false;
    }
    indices.push_back(index);
  }
  for (size_t i = 0; i < settings.size(); ++i) effect.SetParameter(indices[i], settings[i].value);
  return true;
}

}  // namespace qhost
