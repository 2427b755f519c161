/*
 * Turns clipped-sample counts into warning text, per output and per batch; an empty string means
 * there is nothing to warn about.
 */
#include "renderer/cli/clip_note.h"

#include <cstdio>

#include "renderer/cli/command_table.h"

std::string WithThousands(int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Commas go in from the right, so positions further left stay valid: 1234567 is split at 4, then
  // at 1, giving 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return (n < 0 ? "-" : "") + digits;
}

std::string ClipNote(const qhost::tOutputReport& output) {
  if (output.clippedSamples <= 0) return "";
  char peak[32];
  // A peak such as -0.03 would round to "-0.0", so it prints as "+0.0".
  std::snprintf(peak, sizeof peak, "%+.1f", output.peakDb > -0.05 && output.peakDb < 0 ? 0.0 : output.peakDb);
  return std::string(kToolName) + ": " + output.path + ": " + WithThousands(output.clippedSamples) +
         (output.clippedSamples == 1 ? " sample" : " samples") + " clipped (peak " + peak +
         " dBFS); --normalize gives an unclipped file";
}

std::string ClipSummary(size_t clippedFiles, size_t writtenFiles) {
  if (clippedFiles == 0) return "";
  return "Clipped samples in " + std::to_string(clippedFiles) + " of " + std::to_string(writtenFiles) +
         (writtenFiles == 1 ? " file" : " files") + " (--normalize gives unclipped files)";
}
