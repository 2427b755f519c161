/*
 * Lets callers walk the parameter fields by index instead of by name. Switches come out as exactly
 * 0 or 1.
 */
#include "shell/parameter_interface.h"

namespace quellar {

float tParameterValues::Get(int index) const {
  switch (index) {
    case kIsolate: return Isolate ? 1.0f : 0.0f;
    case kGain: return Gain;
    case kEnableCentre: return EnableCentre ? 1.0f : 0.0f;
    case kBassCutoff: return BassCutoff;
    case kTrebCutoff: return TrebCutoff;
    case kCentreWidth: return CentreWidth;
    case kCentreProfile: return CentreProfile;
    case kPhaseWindow: return PhaseWindow;
    case kPhaseProfile: return PhaseProfile;
    case kEnableLifter: return EnableLifter ? 1.0f : 0.0f;
    case kTrackLow: return TrackLow;
    case kTrackRange: return TrackRange;
    case kNodeWidth: return NodeWidth;
    case kLongNodes: return LongNodes;
    case kTrackNode: return TrackNode;
    case kShortNode: return ShortNode;
    // The result is the same as for a switch that is off, so callers who must tell them apart
    // check the index first.
    default: return 0.0f;
  }
}

}  // namespace quellar
