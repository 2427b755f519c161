#include "core/presets.h"

#include <initializer_list>
#include <vector>

#include "core/parameter_units.h"

namespace quellar {

namespace {

// One change from the defaults, given in the parameter's user unit (Hz, dB,
// octaves, %; switches 0 or 1).
struct tChange {
  tParameterIndex index;
  float user;
};

tPreset Make(const char* name, const char* description, std::initializer_list<tChange> changes) {
  tPreset preset{name, description, {}};
  for (const tChange& c : changes) preset.Values[c.index] = ValueOfUser(c.index, c.user);
  return preset;
}

// A lower-case ASCII letter of c.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const std::vector<tPreset>& Table() {
  static const std::vector<tPreset> table = {
      Make("karaoke", "Takes the lead vocal out of a full mix, for singing along",
           {{kIsolate, 0.0f}, {kCentreWidth, 10.0f}}),
      Make("male", "Takes out a male lead: the lifter follows a voice from 82 to 330 Hz",
           {{kIsolate, 0.0f}, {kEnableLifter, 1.0f}, {kTrackLow, 82.4f}, {kTrackRange, 2.0f}}),
      Make("female", "Takes out a female lead: the lifter follows a voice from 165 to 660 Hz",
           {{kIsolate, 0.0f}, {kEnableLifter, 1.0f}, {kTrackLow, 164.8f}, {kTrackRange, 2.0f}}),
      Make("acappella", "Keeps only the centre: the lead vocal on its own, for learning the part",
           {{kIsolate, 1.0f}, {kBassCutoff, 100.0f}}),
  };
  return table;
}

}  // namespace

std::span<const tPreset> Presets() { return Table(); }

const tPreset* FindPreset(std::string_view name) {
  for (const tPreset& p : Table()) {
    const std::string_view own = p.Name;
    if (own.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < own.size() && same; ++i) same = Lower(name[i]) == own[i];
    if (same) return &p;
  }
  return nullptr;
}

}  // namespace quellar
