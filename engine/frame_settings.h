// The values one spectral frame works with, taken once at the frame's start so
// that every stage of the frame agrees on them while the host or the editor
// changes parameters on other threads. Parameters are the stored, normalised
// values as the host sends them (not clamped to 0..1); bassHz and trebHz are the
// instance's derived values. The initialisers are the plug-in's defaults.
#pragma once

namespace quellar {

struct tFrameSettings {
  float sampleRate = 44100.0f;
  bool isolate = false;
  bool enableCentre = true;
  bool enableLifter = false;
  float centreWidth = 0.2f;
  float centreProfile = 0.6f;
  float phaseWindow = 0.6f;
  float phaseProfile = 0.6f;
  float bassHz = 100.0f;
  float trebHz = 32000.0f;
  float trackLow = 0.5f;
  float trackRange = 0.25f;
  float nodeWidth = 0.2f;
  float longNodes = 0.3f;
  float trackNode = 0.3f;
  float shortNode = 0.3f;
};

}  // namespace quellar
