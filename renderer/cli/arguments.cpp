/*
 * Turns a command line into a filled tArguments. ParseArguments walks the words once and sorts
 * them into positionals, plain switches and options with a value; commands are options found in
 * the table, and the number of positionals is checked against the chosen one after the loop. The
 * two number parsers accept a whole string or refuse it, leaving their output untouched. When
 * ParseArguments returns false, args may already hold values from earlier words.
 */
#include "renderer/cli/arguments.h"

#include <cctype>
#include <charconv>

#include "renderer/lib/output_format.h"
#include "renderer/lib/render_loop.h"
#include "renderer/cli/preset_option.h"
#include "renderer/lib/user_values.h"

bool ParseBlockSize(const std::string& text, int* blockSize) {
  int v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character that does not fit, so ptr must have reached the end:
  // "64" passes and "64k" does not. A number too large for int comes back as an error code.
  if (text.empty() || ec != std::errc() || ptr != end || v < 1 || v > qhost::kMaxBlockSize) return false;
  *blockSize = v;
  return true;
}

// Strips the text down to a bare number before parsing: "-1 dBFS" becomes "-1 dbfs", then "-1 "
// and then "-1".
bool ParseNormalizeLevel(const std::string& text, double* levelDb) {
  std::string t = text;
  for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string unit : {"dbfs", "db"})
    if (t.size() > unit.size() && t.compare(t.size() - unit.size(), unit.size(), unit) == 0) {
      t.resize(t.size() - unit.size());
      break;
    }
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // from_chars does not accept a leading plus sign.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  double v = 0;
  const char* end = t.data() + t.size();
  const auto [ptr, ec] = std::from_chars(t.data(), end, v);
  // The range test is written negated so that NaN, which from_chars can read, fails it as well.
  if (t.empty() || ec != std::errc() || ptr != end || !(v >= -40 && v <= 0)) return false;
  *levelDb = v;
  return true;
}

bool ParseArguments(int argc, const char* const* argv, const tCommandTable& table, tArguments* args,
                    std::string* error) {
  const tCommand* chosen = nullptr;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" and an empty word count as positionals, as does whatever follows "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-' || arg == "-") {
      args->positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      args->help = true;
      continue;
    }
    // These are compared whole, before the split at '=', so "--quiet=1" does not match here.
    if (arg == "--stems" || arg == "--force" || arg == "-y" || arg == "--quiet" || arg == "-q" || arg == "--float") {
      bool& flag = arg == "--stems" ? args->stems
                   : arg == "--float" ? args->floatSamples
                   : (arg == "--quiet" || arg == "-q") ? args->quiet
                                                        : args->force;
      flag = true;
      continue;
    }
    if (arg == "--normalize" || arg.rfind("--normalize=", 0) == 0) {  // the level is optional: only after '='
      args->normalize = true;
      // 12 is the length of "--normalize=". With nothing after the '=' the level is empty and
      // refused; without the '=' normalizeDb keeps the value it came in with.
      if (arg != "--normalize" && !ParseNormalizeLevel(arg.substr(12), &args->normalizeDb)) {
        *error = "bad --normalize level '" + arg.substr(12) + "': dBFS from -40 to 0, like -1dB";
        return false;
      }
      continue;
    }
    // Rewritten to "-j=4" so the split below handles it; a bare "-j" still takes the next word.
    if (arg.size() > 2 && arg.rfind("-j", 0) == 0 && arg[2] != '=') arg = "-j=" + arg.substr(2);  // -j4
    // Split "--opt=VALUE".
    std::string value;
    bool hasValue = false;
    // Splits at the first '=' only, so "--set=key=0.5" keeps "key=0.5" as its value.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    const tCommand* command = table.Find(arg);
    // An option added here also needs its own branch in the chain below, or its value would be
    // read as a --set.
    const bool takesValue = arg == "--plugin" || arg == "--set" || arg == "--preset" || arg == "--block" || arg == "--out" ||
                            arg == "--format" || arg == "-j" || arg == "--jobs" || arg == "--quality" || arg == "--summary" ||
                            (command && !command->valueName.empty());
    if (!command && !takesValue) {
      *error = "unknown option '" + arg + "' (see --help)";
      return false;
    }
    if (takesValue && !hasValue) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      // The next word is taken even if it starts with a dash: "--block -5" yields "-5", which the
      // range check then refuses.
      value = argv[++i];
    } else if (!takesValue && hasValue) {
      *error = arg + " takes no value";
      return false;
    }
    if (command) {
      // Giving the same command twice is allowed, and the last value wins.
      if (chosen && chosen != command) {
        *error = chosen->flag + " and " + command->flag + " cannot be combined";
        return false;
      }
      chosen = command;
      args->commandValue = value;
    } else if (arg == "--plugin") {
      args->pluginPath = value;
    } else if (arg == "--preset") {
      if (value == "list") {
        args->listPresets = true;
      } else if (!AppendPresetSettings(value, &args->settings, error)) {
        return false;
      }
    } else if (arg == "--out") {
      if (value.empty()) {
        *error = "--out needs a folder";
        return false;
      }
      args->outDir = value;
    } else if (arg == "--summary") {
      if (value.empty()) {
        *error = "--summary needs a file name";
        return false;
      }
      args->summaryPath = value;
    } else if (arg == "--format") {
      // A leading dot is dropped and put back, so "wav" and ".wav" reach ExtensionOf alike.
      std::string ext = value.rfind('.', 0) == 0 ? value.substr(1) : value;
      ext = qhost::ExtensionOf("." + ext);
      if (!qhost::IsWritableExtension(ext)) {
        *error = "bad --format '" + value + "': write " + qhost::kWritableExtensions;
        return false;
      }
      args->format = ext;
    } else if (arg == "--quality") {
      if (value != "default" && value != "high" && value != "best") {
        *error = "bad --quality '" + value +
                 "': default (the plug-in's own sound), high (offline, slower) or best (offline, with a model of "
                 "the voice)";
        return false;
      }
      args->quality = value == "high" ? qhost::tQuality::High
                      : value == "best" ? qhost::tQuality::Best
                                        : qhost::tQuality::Default;
    } else if (arg == "-j" || arg == "--jobs") {
      // The block size parser's own upper limit applies first, then kMaxJobs.
      if (!ParseBlockSize(value, &args->jobs) || args->jobs > kMaxJobs) {
        *error = "bad " + arg + " '" + value + "': expected a whole number from 1 to " + std::to_string(kMaxJobs);
        return false;
      }
    } else if (arg == "--block") {
      if (!ParseBlockSize(value, &args->blockSize)) {
        *error =
            "bad --block '" + value + "': expected a whole number from 1 to " + std::to_string(qhost::kMaxBlockSize);
        return false;
      }
    } else {
      // What is left here is --set. Its key is also noted in setKeys, which the preset branch does
      // not receive.
      qhost::tParameterSetting setting;
      if (!qhost::ParseUserSetting(value, &setting, error)) return false;
      args->settings.push_back(setting);
      args->setKeys.push_back(setting.key);
    }
  }
  // Returns before a command is settled, so a caller must look at help and listPresets before
  // using args->command.
  if (args->help || args->listPresets) return true;
  // With no command option given, the table's entry with an empty flag, if it has one, serves as
  // the default.
  if (!chosen) chosen = table.Find("");
  if (!chosen) {
    *error = "no command given (see --help)";
    return false;
  }
  const int n = static_cast<int>(args->positional.size());
  if (n < chosen->minPositional || n > chosen->maxPositional) {
    *error = "usage: " + std::string(kToolName) + " " + chosen->synopsis;
    return false;
  }
  args->command = chosen;
  return true;
}
