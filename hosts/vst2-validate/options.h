// Command line of vst2-validate.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "renderer/lib/parameter_settings.h"

namespace vv {

struct tOptions {
  std::string plugin;
  int strictness = 10;  // 1 quick ... 10 full
  uint64_t seed = 1;
  bool skipGui = false;
  std::set<std::string> only;  // groups to run; empty: all
  // Parameter values that make the plug-in pass audio through unchanged.
  std::vector<qhost::tParameterSetting> neutral;
  bool neutralGiven = false;
  double timeoutScale = 1.0;
  bool listGroups = false;
  bool listParameters = false;  // print the plug-in's parameters and stop
};

// Parses argv; on failure returns false with a message in *error.
bool ParseOptions(int argc, char** argv, tOptions* options, std::string* error);
// "EnableCentre=0,Gain=0.5" into settings; false with *error on a malformed item.
bool ParseNeutral(const std::string& text, std::vector<qhost::tParameterSetting>* out, std::string* error);

const char* UsageText();

}  // namespace vv
