// What the editor sees of the plug-in's parameters: a plain copy of the sixteen
// values, read and written whole.
#pragma once

namespace quellar {

constexpr int kParameterCount = 16;

enum tParameterIndex : int {
  kIsolate = 0,
  kGain,
  kEnableCentre,
  kBassCutoff,
  kTrebCutoff,
  kCentreWidth,
  kCentreProfile,
  kPhaseWindow,
  kPhaseProfile,
  kEnableLifter,
  kTrackLow,
  kTrackRange,
  kNodeWidth,
  kLongNodes,
  kTrackNode,
  kShortNode,
};

// The sixteen values in index order, with their defaults.
struct tParameterValues {
  bool Isolate = false;
  float Gain = 0.5f;
  bool EnableCentre = true;
  float BassCutoff = 0.25f;
  float TrebCutoff = 1.0f;
  float CentreWidth = 0.2f;
  float CentreProfile = 0.6f;
  float PhaseWindow = 0.6f;
  float PhaseProfile = 0.6f;
  bool EnableLifter = false;
  float TrackLow = 0.5f;
  float TrackRange = 0.25f;
  float NodeWidth = 0.2f;
  float LongNodes = 0.3f;
  float TrackNode = 0.3f;
  float ShortNode = 0.3f;

  // The value of one parameter as the host sees it (booleans as 0 or 1); 0 outside 0..15.
  float Get(int index) const;
};

class IQuellarParameters {
 public:
  virtual ~IQuellarParameters() = default;
  virtual tParameterValues ReadParameters() const = 0;
  // Stores all sixteen values (booleans through their setters) and recomputes the
  // derived values. The host is not told.
  virtual void WriteParameters(const tParameterValues& values) = 0;
};

}  // namespace quellar
