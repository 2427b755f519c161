/*
 * Fills in what is expected of a plug-in from its unique ID. An ID that matches neither branch
 * gets the defaults of tExpectations, with an empty name and an editor size of -1. When adding an
 * entry, set neutralKnown and answeredKnown along with their lists, since these flags tell a
 * stated list from an absent one.
 */
#include "hosts/vst2-validate/expectations.h"

#include "formats/vst2/vst2_abi.h"

namespace vv {

tExpectations ExpectationsFor(int32_t uniqueId) {
  tExpectations e;
  if (uniqueId == vst2::FourCC("DuRo")) {
    e.known = "Quellar";
    e.neutral = {{"EnableCentre", 0.0f}, {"EnableLifter", 0.0f}, {"Gain", 0.5f}};
    e.neutralKnown = true;
    e.editorWidth = 783;
    e.editorHeight = 289;
    e.singleEditorChild = true;
    e.editorSteady = true;
    e.editorRefusesNullParent = true;
    e.answeredOpcodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 22, 26, 35, 45, 47, 48, 58};
    e.answeredKnown = true;
  }
  if (uniqueId == vst2::FourCC("VvTp")) {  // the validator's own test plug-in (testplug/)
    e.known = "the validator's test plug-in";
    e.neutral = {{"Gain", 0.5f}};
    e.neutralKnown = true;
    e.answeredOpcodes = {1, 13, 14, 45, 47, 58, 35};
    e.editorWidth = 200;
    e.editorHeight = 100;
    e.singleEditorChild = true;
    e.editorSteady = true;
    e.editorRefusesNullParent = true;
    e.answeredKnown = true;
  }
  return e;
}

}  // namespace vv
