/*
 * Expands a preset name into ordinary parameter settings and prints the list of presets. An
 * unknown name leaves the settings untouched and puts the valid names in the error.
 */
#include "renderer/cli/preset_option.h"

#include "core/presets.h"
#include "renderer/lib/hosted_effect.h"

namespace {

std::string PresetNames() {
  std::string names;
  for (const quellar::tPreset& p : quellar::Presets()) names += (names.empty() ? "" : ", ") + std::string(p.Name);
  return names;
}

}  // namespace

bool AppendPresetSettings(const std::string& name, std::vector<qhost::tParameterSetting>* settings,
                          std::string* error) {
  const quellar::tPreset* preset = quellar::FindPreset(name);
  if (!preset) {
    *error = "no preset '" + name + "': choose one of " + PresetNames() + " (--preset list says what each is for)";
    return false;
  }
  // Values runs parallel to kParameterTable, so one index gives both name and value. Every
  // parameter is appended, which is how a preset overrides all settings before it.
  for (int i = 0; i < quellar::kParameterCount; ++i)
    settings->push_back({qhost::Trimmed(quellar::kParameterTable[static_cast<size_t>(i)].Name), preset->Values[i]});
  return true;
}

void PrintPresets(std::ostream& out) {
  // The longest name sets the column, with two spaces after it.
  size_t width = 0;
  for (const quellar::tPreset& p : quellar::Presets()) width = std::max(width, std::string(p.Name).size());
  for (const quellar::tPreset& p : quellar::Presets())
    out << "  " << p.Name << std::string(width + 2 - std::string(p.Name).size(), ' ') << p.Description << '\n';
}
