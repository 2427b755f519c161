// The values the engine works with, in physical units, taken as one snapshot by
// the instance and handed to the pipeline with each host block. A frame keeps the
// snapshot of the block in which its input became complete for all its steps,
// so they agree while parameters change, also when the steps run in later blocks.
//
// The initialisers are neutral values for tests of the engine alone (Remove mode,
// centre test on, lifter off, unity gain); the plug-in always sends a full snapshot.
#pragma once

namespace quellar {

struct tFrameSettings {
  float sampleRate = 44100.0f;
  float outputGain = 1.0f;  // linear factor applied to every output sample
  bool isolate = false;
  bool enableCentre = true;
  bool enableLifter = false;
  // The band in which bins are judged, in Hz.
  float bassHz = 100.0f;
  float trebHz = 32000.0f;
  // A centre bin's largest relative level difference |aL - aR| / min(aL, aR) at
  // level weight 1.
  float centreWidth = 0.2f;
  // How the level and phase weights run over the band on a log axis: 0 falls
  // from 1 to 0, 0.5 is flat at 1, 1 rises from 0 to 1.
  float centreProfile = 0.5f;
  float phaseProfile = 0.5f;
  // A centre bin's largest phase difference, in radians, compared against the
  // difference divided by pi at phase weight 1.
  float phaseWindow = 3.14159274f;
  // The pitch range the lifter tracks, in Hz.
  float trackLowHz = 185.0f;
  float trackHighHz = 622.0f;
  // The half-width of a lifter node as a share of 1.5 lags of the tracked period.
  float nodeWidth = 0.2f;
  // Node weights: a node scales the cepstrum at its peak by 1 + weight.
  float longWeight = 0.0f;
  float trackWeight = 0.0f;
  float shortWeight = 0.0f;
};

}  // namespace quellar
