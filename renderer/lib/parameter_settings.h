// Parameter settings given as text, e.g. "Gain=0.5" or "1=0.5", applied to an instance.
#pragma once

#include <string>
#include <vector>

#include "renderer/lib/hosted_effect.h"

namespace qhost {

struct tParameterSetting {
  std::string key;  // a parameter name or a decimal index
  float value = 0.0f;
};

// A finite decimal number and nothing else ("0.5", "-1e-3"); no spaces, no junk, no nan/inf.
bool ParseFloatStrict(const std::string& text, float* value);

// "NAME=VALUE", split at the first '='. False with a one-line reason otherwise.
bool ParseSetting(const std::string& text, tParameterSetting* setting, std::string* error);

// The index a key names: a parameter whose name matches (case-insensitive, trailing
// spaces ignored), else a decimal index within range; -1 when neither.
int ResolveParameter(tHostedEffect& effect, const std::string& key);

// "the parameters are Isolate, Gain, ...": the effect's names as an unknown key's
// message lists them (the first 32, then how many more).
std::string ParameterNames(tHostedEffect& effect);

// Resolves every key first, then sets the values in order. On an unknown key nothing
// is set and *error says which, and what the names are.
bool ApplySettings(tHostedEffect& effect, const std::vector<tParameterSetting>& settings, std::string* error);

}  // namespace qhost
