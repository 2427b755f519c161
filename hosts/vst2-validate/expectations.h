// What the validator may expect of a particular plug-in beyond the universal rules,
// keyed by the effect's unique ID. Everything here is plug-in specific and stated
// openly; an unknown plug-in gets the defaults, which assume nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "renderer/lib/parameter_settings.h"

namespace vv {

struct tExpectations {
  std::string known;  // who the entry is for; empty for an unknown plug-in
  // Settings under which the plug-in passes audio through unchanged, only delayed.
  std::vector<qhost::tParameterSetting> neutral;
  bool neutralKnown = false;
  // Editor: exact size, exactly one child window, a picture that changes only when
  // something changes (no animation).
  int editorWidth = -1, editorHeight = -1;
  bool singleEditorChild = false;
  bool editorSteady = false;
  bool editorRefusesNullParent = false;  // effEditOpen with a null parent answers 0
  // Dispatcher opcodes that may answer non-zero; all others must answer 0.
  std::vector<int32_t> answeredOpcodes;
  bool answeredKnown = false;
};

tExpectations ExpectationsFor(int32_t uniqueId);

// Opcodes beyond the VST 2.4 range: every plug-in must answer them with 0.
inline bool BeyondKnownOpcodes(int32_t opcode) { return opcode < 0 || opcode > 79; }

}  // namespace vv
