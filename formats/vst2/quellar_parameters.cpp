// TQuellar's parameters as the VST 2 host sees them: names, values and texts, all
// read from the parameter table; the values live in the core.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/parameter_texts.h"
#include "formats/vst2/quellar.h"

namespace quellar {

void TQuellar::setParameter(int32_t index, float value) {
  core_.SetParameter(index, value);
  if (editorBridge_) editorBridge_->ParameterChanged(index);
}

float TQuellar::getParameter(int32_t index) {
  return core_.Parameter(index);
}

bool TQuellar::getParameterName(int32_t index, char* text) {
  const char* name = ParameterName(index);
  if (!name) return false;
  std::strcpy(text, name);
  return true;
}

bool TQuellar::getParameterLabel(int32_t index, char* text) {
  std::strcpy(text, "        ");  // the unit, where there is one, is part of the display
  return true;
}

bool TQuellar::canParameterBeAutomated(int32_t index) { return IsParameter(index); }

bool TQuellar::getParameterDisplay(int32_t index, char* text) {
  if (!IsParameter(index)) return false;
  const std::string s = ParameterDisplay(index, core_.ReadParameters());
  const size_t n = std::min(s.size(), size_t(kScratchSize - 1));
  std::memcpy(text, s.data(), n);
  text[n] = 0;
  return true;
}

}  // namespace quellar
