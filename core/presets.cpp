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
      // A centre width of 15 % rather than 10 took the voice 0.2 to 1.0 dB further
      // down on every test mix (scripts/preset-mixes.sh) for 0.1 to 0.3 dB of the rest.
      Make("karaoke", "Takes the lead vocal out of a full mix, for singing along",
           {{kIsolate, 0.0f}, {kCentreWidth, 15.0f}}),
      // The tracked range must hold the voice: a low voice under a range starting
      // at 165 Hz went down 1 dB instead of 7 to 8. From C2 up it covers bass singers.
      Make("male", "Takes out a male lead: the lifter follows a voice from 65 to 370 Hz",
           {{kIsolate, 0.0f}, {kEnableLifter, 1.0f}, {kTrackLow, 65.4f}, {kTrackRange, 2.5f}}),
      Make("female", "Takes out a female lead: the lifter follows a voice from 165 to 660 Hz",
           {{kIsolate, 0.0f}, {kEnableLifter, 1.0f}, {kTrackLow, 164.8f}, {kTrackRange, 2.0f}}),
      // The bass cut-off stays at 100 Hz: at 200 Hz a low voice lost 11 dB.
      Make("acappella", "Keeps only the centre: the lead vocal on its own, for learning the part",
           {{kIsolate, 1.0f}}),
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
