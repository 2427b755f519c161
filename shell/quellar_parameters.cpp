// TQuellar's parameters: storage and host texts, all read from the parameter table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "shell/parameter_texts.h"
#include "shell/quellar.h"

namespace quellar {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

void TQuellar::Store(int32_t index, float value) {
  std::atomic<float>& stored = values_[static_cast<size_t>(index)];
  if (IsSwitch(index)) {
    stored.store(SwitchOn(value) ? 1.0f : 0.0f, kRelaxed);
  } else if (!std::isnan(value)) {
    stored.store(value, kRelaxed);  // as sent, unclamped; a NaN is never stored
  }
}

void TQuellar::setParameter(int32_t index, float value) {
  if (IsParameter(index)) Store(index, value);
  if (editorBridge_) editorBridge_->ParameterChanged(index);
}

float TQuellar::getParameter(int32_t index) {
  return IsParameter(index) ? values_[static_cast<size_t>(index)].load(kRelaxed) : 0.0f;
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
  const std::string s = ParameterDisplay(index, ReadParameters());
  const size_t n = std::min(s.size(), size_t(kScratchSize - 1));
  std::memcpy(text, s.data(), n);
  text[n] = 0;
  return true;
}

tParameterValues TQuellar::ReadParameters() const {
  tParameterValues v;
  for (int i = 0; i < kParameterCount; ++i) v[i] = values_[static_cast<size_t>(i)].load(kRelaxed);
  return v;
}

float TQuellar::WriteParameter(int index, float value) {
  if (!IsParameter(index)) return 0.0f;
  // The editor's value is its own control's position: stored as it is.
  const float stored = IsSwitch(index) ? (SwitchOn(value) ? 1.0f : 0.0f) : value;
  values_[static_cast<size_t>(index)].store(stored, kRelaxed);
  return stored;
}

}  // namespace quellar
