// Parameter settings as a user writes them on the command line: in the units the
// editor's faceplate shows ("Gain=+6dB", "BassCutoff=120Hz", "TrackLow=C3",
// "PhaseWindow=pi/4", "Mode=Isolate"), or as the host's value, a bare number from 0
// to 1, for scripts. Everything is read off the parameter table and its units
// (core/parameter_table.h, core/parameter_units.h), so a new parameter or a changed
// range needs nothing here.
#pragma once

#include <string>
#include <vector>

#include "renderer/lib/parameter_settings.h"

namespace qhost {

// The table index a key names: a parameter's name or LV2 symbol (any case, spaces
// around it ignored), "Mode" for Isolate, or a decimal index; -1 when none.
int TableParameterOf(const std::string& key);

// Whether settings applied in order leave the instance in Isolate mode (the last
// Mode/Isolate setting wins; the table's default when none sets it).
bool IsolateSet(const std::vector<tParameterSetting>& settings);

// "NAME=VALUE" into the host's value of that parameter (the key becomes the table's
// name). A key the table does not know, with a bare number or a decimal index for a key,
// is passed on as ParseSetting reads it, so that another plug-in's parameters can still
// be set (ApplySettings refuses it if the plug-in has no such parameter); any other is
// refused as unknown, with the names the table has. False with a one-line reason that
// names the accepted range and units.
bool ParseUserSetting(const std::string& text, tParameterSetting* setting, std::string* error);

// A stored value as --set takes it back: in the parameter's unit ("+6dB", "120Hz",
// "0.25pi", "2oct"), Yes or No for a switch, the bare number for a fraction. Written
// with the fewest digits (6 at least) that read back through ParseUserSetting as the
// very same host value; where the unit's scale is too coarse for that (a float in Hz
// or dB can stand for several host values) the nearest. Outside the table's indices
// (another plug-in) and for values a switch never holds, the host value.
std::string UserValueText(int index, float value);

// A host value in the fewest digits that read back as the same float ("0.65").
std::string HostValueText(float value);

// The names --set takes for the table's parameters, in index order ("Mode, Gain, ...").
std::string SettableNames();

// What parameter `index` accepts, as messages and the help quote it:
// "-20 to +20 dB (as in Gain=+6dB), or a host value from 0 to 1".
std::string AcceptedValues(int index);

// A note name ("C3", "F#2", "Bb4", "C♯3") in Hz at A4 = 440 Hz; false when `text` is none.
bool NoteNameToHz(const std::string& text, double* hz);

}  // namespace qhost
