// --preset NAME: a named starting point from the plug-in's preset table, given as
// the sixteen settings it stands for, so that --set options after it change it
// and options before it are overridden. --preset list prints the presets.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "renderer/lib/parameter_settings.h"

// Appends the preset's settings; false with a one-line reason (naming the
// presets there are) when there is no preset of that name.
bool AppendPresetSettings(const std::string& name, std::vector<qhost::tParameterSetting>* settings,
                          std::string* error);

// One line per preset: its name and what it is for.
void PrintPresets(std::ostream& out);
