// TQuellar's parameters: storage, host texts and the derived values.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/pitch.h"
#include "platform/vst2/float_text.h"
#include "shell/parameter_texts.h"
#include "shell/quellar.h"

namespace quellar {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;

bool WriteText(char* text, const std::string& s) {
  const size_t n = s.size() < size_t(TAudioEffect::kScratchSize - 1) ? s.size()
                                                                     : size_t(TAudioEffect::kScratchSize - 1);
  std::memcpy(text, s.data(), n);
  text[n] = 0;
  return true;
}

float Exp2Scaled(long double base, long double exponent) {
  return static_cast<float>(base * std::exp2(exponent));
}
}  // namespace

std::atomic<float>* TQuellar::FloatParameter(int32_t index) {
  switch (index) {
    case kGain: return &Gain;
    case kBassCutoff: return &BassCutoff;
    case kTrebCutoff: return &TrebCutoff;
    case kCentreWidth: return &CentreWidth;
    case kCentreProfile: return &CentreProfile;
    case kPhaseWindow: return &PhaseWindow;
    case kPhaseProfile: return &PhaseProfile;
    case kTrackLow: return &TrackLow;
    case kTrackRange: return &TrackRange;
    case kNodeWidth: return &NodeWidth;
    case kLongNodes: return &LongNodes;
    case kTrackNode: return &TrackNode;
    case kShortNode: return &ShortNode;
    default: return nullptr;
  }
}

std::atomic<bool>* TQuellar::BoolParameter(int32_t index) {
  switch (index) {
    case kIsolate: return &Isolate;
    case kEnableCentre: return &EnableCentre;
    case kEnableLifter: return &EnableLifter;
    default: return nullptr;
  }
}

void TQuellar::setParameter(int32_t index, float value) {
  if (std::atomic<bool>* flag = BoolParameter(index)) {
    const bool on = value > 0.5f;  // 0.5 itself and NaN are false
    if (on != flag->load(kRelaxed)) flag->store(on, kRelaxed);
  } else if (std::atomic<float>* stored = FloatParameter(index)) {
    // Stored as sent, unclamped; a NaN counts as equal and is never stored.
    if (!std::isnan(value) && value != stored->load(kRelaxed)) stored->store(value, kRelaxed);
  }
  if (editorBridge_) editorBridge_->ParameterChanged(index);
  UpdateDerivedValues();
}

float TQuellar::getParameter(int32_t index) {
  if (std::atomic<bool>* flag = BoolParameter(index)) return flag->load(kRelaxed) ? 1.0f : 0.0f;
  if (std::atomic<float>* stored = FloatParameter(index)) return stored->load(kRelaxed);
  return 0.0f;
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

bool TQuellar::canParameterBeAutomated(int32_t index) {
  return index >= 0 && index < kParameterCount;
}

bool TQuellar::getParameterDisplay(int32_t index, char* text) {
  if (index < 0 || index >= kParameterCount) return false;
  if (BoolParameter(index)) {
    std::strcpy(text, getParameter(index) > 0.5f ? "Yes     " : "No      ");
    return true;
  }
  char general[64];
  switch (index) {
    case kBassCutoff:
      float2string(BassHz.load(kRelaxed), text, kScratchSize);
      return true;
    case kTrebCutoff:
      float2string(TrebHz.load(kRelaxed), text, kScratchSize);
      return true;
    case kCentreWidth:
      return WriteText(text, RoundedText(CentreWidthPercent.load(kRelaxed)) + "%");
    case kPhaseWindow:
      FloatGeneralText(PhaseWindow.load(kRelaxed), general, sizeof general);
      return WriteText(text, std::string(general) + " pi");
    case kTrackLow:
      return WriteText(text, PitchText(TrackLowToHz(TrackLow.load(kRelaxed))));
    case kTrackRange:
      return WriteText(text, PitchText(TrackRangeToHz(TrackLowToHz(TrackLow.load(kRelaxed)),
                                                      TrackRange.load(kRelaxed))));
    default:
      float2string(getParameter(index), text, kScratchSize);
      return true;
  }
}

void TQuellar::UpdateDerivedValues() {
  BassHz.store(Exp2Scaled(50.0L, 4.0L * BassCutoff.load(kRelaxed)), kRelaxed);
  TrebHz.store(Exp2Scaled(2000.0L, 4.0L * TrebCutoff.load(kRelaxed)), kRelaxed);
  CentreWidthPercent.store(static_cast<float>(50.0L * CentreWidth.load(kRelaxed)), kRelaxed);
}

tParameterValues TQuellar::ReadParameters() const {
  tParameterValues v;
  v.Isolate = GetIsolate();
  v.Gain = Gain.load(kRelaxed);
  v.EnableCentre = GetEnableCentre();
  v.BassCutoff = BassCutoff.load(kRelaxed);
  v.TrebCutoff = TrebCutoff.load(kRelaxed);
  v.CentreWidth = CentreWidth.load(kRelaxed);
  v.CentreProfile = CentreProfile.load(kRelaxed);
  v.PhaseWindow = PhaseWindow.load(kRelaxed);
  v.PhaseProfile = PhaseProfile.load(kRelaxed);
  v.EnableLifter = GetEnableLifter();
  v.TrackLow = TrackLow.load(kRelaxed);
  v.TrackRange = TrackRange.load(kRelaxed);
  v.NodeWidth = NodeWidth.load(kRelaxed);
  v.LongNodes = LongNodes.load(kRelaxed);
  v.TrackNode = TrackNode.load(kRelaxed);
  v.ShortNode = ShortNode.load(kRelaxed);
  return v;
}

void TQuellar::WriteParameters(const tParameterValues& v) {
  SetIsolate(v.Isolate);
  Gain.store(v.Gain, kRelaxed);
  SetEnableCentre(v.EnableCentre);
  BassCutoff.store(v.BassCutoff, kRelaxed);
  TrebCutoff.store(v.TrebCutoff, kRelaxed);
  CentreWidth.store(v.CentreWidth, kRelaxed);
  CentreProfile.store(v.CentreProfile, kRelaxed);
  PhaseWindow.store(v.PhaseWindow, kRelaxed);
  PhaseProfile.store(v.PhaseProfile, kRelaxed);
  SetEnableLifter(v.EnableLifter);
  TrackLow.store(v.TrackLow, kRelaxed);
  TrackRange.store(v.TrackRange, kRelaxed);
  NodeWidth.store(v.NodeWidth, kRelaxed);
  LongNodes.store(v.LongNodes, kRelaxed);
  TrackNode.store(v.TrackNode, kRelaxed);
  ShortNode.store(v.ShortNode, kRelaxed);
  UpdateDerivedValues();
}

}  // namespace quellar
