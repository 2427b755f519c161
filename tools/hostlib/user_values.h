// Parameter settings as a user writes them on the command line: in the units the
// editor's faceplate shows ("Gain=+6dB", "BassCutoff=120Hz", "TrackLow=C3",
// "PhaseWindow=pi/4", "Mode=Isolate"), or as the host's value, a bare number from 0
// to 1, for scripts. Everything is read off the parameter table and its units
// (core/parameter_table.h, core/parameter_units.h), so a new parameter or a changed
// range needs nothing here.
#pragma once

#include <string>
#include <vector>

#include "tools/hostlib/parameter_settings.h"

namespace qhost {

// The table index a key names: a parameter's name or LV2 symbol (any case, spaces
// around it ignored), "Mode" for Isolate, or a decimal index; -1 when none.
int TableParameterOf(const std::string& key);

// Whether settings applied in order leave the instance in Isolate mode (the last
// Mode/Isolate setting wins; the table's default when none sets it).
bool IsolateSet(const std::vector<tParameterSetting>& settings);

// "NAME=VALUE" into the host's value of that parameter (the key becomes the table's
// name). A key the table does not know is passed on as ParseSetting reads it, so that
// another plug-in's parameters can still be set by name or index with bare numbers.
// False with a one-line reason that names the accepted range and units.
bool ParseUserSetting(const std::string& text, tParameterSetting* setting, std::string* error);

// What parameter `index` accepts, as messages and the help quote it:
// "-20 to +20 dB (as in Gain=+6dB), or a host value from 0 to 1".
std::string AcceptedValues(int index);

// A note name ("C3", "F#2", "Bb4", "C♯3") in Hz at A4 = 440 Hz; false when `text` is none.
bool NoteNameToHz(const std::string& text, double* hz);

}  // namespace qhost
