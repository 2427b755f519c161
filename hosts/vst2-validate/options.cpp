/*
 * Turns the command line into a tOptions in one pass over argv, stopping at the first mistake with
 * a message for the user. Options that take a value fetch it through a small helper that also
 * moves the loop forward, and the one bare argument allowed is the plug-in path. Values are
 * checked as they are met, while the demand for a plug-in waits until the end. On failure the
 * options may already be partly filled, so callers should drop them.
 */
#include "hosts/vst2-validate/options.h"

#include <cstdlib>
#include <string>
#include <sstream>

#include "hosts/vst2-validate/groups.h"

namespace vv {

const char* UsageText() {
  return "usage: vst2-validate PLUGIN.so [--strictness 1..10] [--seed N] [--skip-gui]\n"
         "                     [--only GROUP[,GROUP...]] [--neutral NAME=VALUE,...]\n"
         "                     [--timeout-scale F] [--list-groups] [--list-parameters]\n"
         "groups: binary lifecycle dispatcher audio latency threads realtime editor fuzz\n";
}

// Items are appended as they parse, so after a failure *out keeps those before the bad one. Empty
// items are skipped: "A=1,,B=0" is read as two items, and an empty text succeeds with none.
bool ParseNeutral(const std::string& text, std::vector<qhost::tParameterSetting>* out, std::string* error) {
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (item.empty()) continue;
    qhost::tParameterSetting setting;
    if (!qhost::ParseSetting(item, &setting, error)) return false;
    out->push_back(setting);
  }
  return true;
}

bool ParseOptions(int argc, char** argv, tOptions* o, std::string* error) {
  // Takes i by reference: for "--seed 5" with i at 1 it returns argv[2] and leaves i at 2, and the
  // loop's own ++i then steps past the value. The value is taken as it stands, even when it starts
  // with a dash.
  auto need = [&](int& i) -> const char* {
    if (i + 1 >= argc) {
      *error = std::string(argv[i]) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--strictness") {
      const char* v = need(i);
      if (!v) return false;
      // atoi gives 0 for text that is not a number, which the range check then refuses.
      o->strictness = std::atoi(v);
      if (o->strictness < 1 || o->strictness > 10) {
        *error = "--strictness takes 1 to 10";
        return false;
      }
    } else if (a == "--seed") {
      const char* v = need(i);
      if (!v) return false;
      // Base 0 accepts prefixes: 0x10 is 16 and 010 is 8.
      o->seed = std::strtoull(v, nullptr, 0);
    } else if (a == "--skip-gui") {
      o->skipGui = true;
    } else if (a == "--only") {
      const char* v = need(i);
      if (!v) return false;
      std::stringstream ss(v);
      std::string g;
      while (std::getline(ss, g, ',')) {
        if (g.empty()) continue;
        if (!IsGroupName(g)) {
          *error = "unknown group: " + g;
          return false;
        }
        // A set, so repeated names merge and a second --only adds to the first.
        o->only.insert(g);
      }
    } else if (a == "--neutral") {
      const char* v = need(i);
      if (!v) return false;
      std::string why;
      if (!ParseNeutral(v, &o->neutral, &why)) {
        *error = "--neutral takes NAME=VALUE,NAME=VALUE: " + why;
        return false;
      }
      // Set even when the list held no items, which keeps an empty --neutral distinct from none at
      // all.
      o->neutralGiven = true;
    } else if (a == "--timeout-scale") {
      const char* v = need(i);
      if (!v) return false;
      o->timeoutScale = std::atof(v);
      // Written as a negated comparison so that NaN is refused along with zero and negative
      // numbers.
      if (!(o->timeoutScale > 0)) {
        *error = "--timeout-scale takes a positive number";
        return false;
      }
    } else if (a == "--list-groups") {
      o->listGroups = true;
    } else if (a == "--list-parameters") {
      o->listParameters = true;
    } else if (!a.empty() && a[0] == '-') {
      *error = "unknown option: " + a;
      return false;
    } else if (o->plugin.empty()) {
      o->plugin = a;
    } else {
      *error = "more than one plug-in given";
      return false;
    }
  }
  // Checked after the loop so that --list-groups may stand anywhere; --list-parameters still needs
  // a plug-in.
  if (o->plugin.empty() && !o->listGroups) {
    *error = "no plug-in given";
    return false;
  }
  return true;
}

}  // namespace vv
