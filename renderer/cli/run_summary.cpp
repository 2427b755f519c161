/*
 * Turns the records of a run into two reports: text for a reader and JSON for scripts. Both are
 * built from the same tRunSummary and only read it, without a lock, so the threads that fill the
 * records have to be joined first, as RunBatch does. Small helpers shape counts, names and JSON
 * values for the two. The JSON goes out through tAtomicOutputFile, so its path gets either the
 * complete text or no change.
 */
#include "renderer/cli/run_summary.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "renderer/lib/atomic_output_file.h"
#include "renderer/cli/clip_note.h"
#include "renderer/cli/command_table.h"

namespace fs = std::filesystem;

namespace {

// Only 1 takes the singular: 0 gives "0 files".
std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Folders are dropped and the list stops after three names: four paths give "a.wav, b.wav, c.wav,
// ...".
std::string FirstFew(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size() && i < 3; ++i) list += (i ? ", " : "") + fs::path(names[i]).filename().string();
  if (names.size() > 3) list += ", ...";
  return list;
}

std::string Quoted(const std::string& text) {
  std::string q = "\"";
  for (const char c : text) {
    // Where char is signed, the bytes of a UTF-8 name from 0x80 up are negative and would pass for
    // control characters below; unsigned, they are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      q += '\\';
      q += c;
    } else if (u < 0x20) {
      static const char* const kHex = "0123456789abcdef";
      q += "\\u00";
      q += kHex[u >> 4];
      q += kHex[u & 15];
    } else {
      q += c;
    }
  }
  return q + "\"";
}

std::string List(const std::vector<std::string>& items) {
  std::string s = "[";
  for (size_t i = 0; i < items.size(); ++i) s += (i ? ", " : "") + Quoted(items[i]);
  return s + "]";
}

// JSON has no infinity: silence's peak is null.
std::string Number(double value) {
  // NaN gives null too.
  if (!std::isfinite(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

int tRunSummary::Failed() const {
  int n = 0;
  // An input counts once however many outputs it was to give; RunBatch takes its exit status from
  // this count.
  for (const tInputRecord& r : inputs) n += r.failure.empty() ? 0 : 1;
  return n;
}

void PrintSummary(std::ostream& out, const tRunSummary& summary, bool quiet) {
  std::vector<std::string> written, skipped;
  size_t rendered = 0;
  for (const tInputRecord& r : summary.inputs) {
    written.insert(written.end(), r.written.begin(), r.written.end());
    skipped.insert(skipped.end(), r.skipped.begin(), r.skipped.end());
    // Counts inputs with at least one output written, so one file rendered with --stems reads
    // "Wrote 2 files from 1 input:".
    rendered += r.written.empty() ? 0 : 1;
  }
  // Only this part depends on `quiet`; what was clipped, skipped, left out or failed is still
  // told.
  if (!quiet) {
    out << "Wrote " << Plural(written.size(), "file", "files") << " from " << Plural(rendered, "input", "inputs")
        << (written.empty() ? "." : ":") << '\n';
    for (const auto& w : written) out << "  " << w << '\n';
  }
  // Counts outputs with clipped samples, not the samples, to set against the number of files
  // written.
  size_t clipped = 0;
  for (const tInputRecord& r : summary.inputs)
    for (const auto& out : r.report.outputs) clipped += out.clippedSamples > 0 ? 1 : 0;
  if (const std::string line = ClipSummary(clipped, written.size()); !line.empty()) out << line << '\n';
  if (!skipped.empty())
    out << "Skipped " << Plural(skipped.size(), "output that exists", "outputs that exist")
        << " (-y replaces them): " << FirstFew(skipped) << '\n';
  for (const tInputRecord& r : summary.inputs)
    if (!r.report.notes.empty()) {
      out << r.input << ":\n";
      for (const std::string& note : r.report.notes) out << "  " << note << '\n';
    }
  if (!summary.notAudio.empty())
    out << "Left out " << Plural(summary.notAudio.size(), "file that is not audio", "files that are not audio") << ": "
        << FirstFew(summary.notAudio) << '\n';
  if (!summary.earlierOutputs.empty())
    out << "Left out " << Plural(summary.earlierOutputs.size(), "output", "outputs")
        << " of an earlier run: " << FirstFew(summary.earlierOutputs) << '\n';
  if (summary.staleTemporaries > 0)
    out << "Removed " << Plural(static_cast<size_t>(summary.staleTemporaries), "unfinished file", "unfinished files")
        << " left by an interrupted run\n";
  if (const int failed = summary.Failed(); failed > 0) {
    out << "Failed " << failed << " of " << Plural(summary.inputs.size(), "input", "inputs") << ":\n";
    for (const tInputRecord& r : summary.inputs)
      if (!r.failure.empty()) out << "  " << r.input << ": " << r.failure << '\n';
  }
  out.flush();
}

bool WriteSummaryJson(const std::string& path, const tRunSummary& summary, std::string* error) {
  std::ostringstream j;
  j << "{\n  \"tool\": " << Quoted(kToolName) << ",\n  \"inputs\": [";
  for (size_t i = 0; i < summary.inputs.size(); ++i) {
    const tInputRecord& r = summary.inputs[i];
    // The order matters: a failure outranks everything, and one stem written beside one skipped is
    // "rendered". "skipped" is left for inputs with neither a failure nor a written file.
    const char* status = !r.failure.empty() ? "failed" : r.written.empty() ? "skipped" : "rendered";
    j << (i ? "," : "") << "\n    {\"input\": " << Quoted(r.input) << ", \"status\": \"" << status << "\"";
    j << ",\n     \"written\": " << List(r.written) << ", \"skipped\": " << List(r.skipped);
    // The key is there only for a failed input, so scripts should go by "status".
    if (!r.failure.empty()) j << ",\n     \"error\": " << Quoted(r.failure);
    j << ",\n     \"notes\": " << List(r.report.notes) << ",\n     \"outputs\": [";
    for (size_t o = 0; o < r.report.outputs.size(); ++o) {
      const qhost::tOutputReport& out = r.report.outputs[o];
      j << (o ? ", " : "") << "{\"path\": " << Quoted(out.path) << ", \"clipped_samples\": " << out.clippedSamples
        << ", \"peak_dbfs\": " << Number(out.peakDb) << ", \"normalized_db\": " << Number(out.gainDb) << "}";
    }
    j << "]}";
  }
  j << "\n  ],\n  \"not_audio\": " << List(summary.notAudio)
    << ",\n  \"earlier_outputs\": " << List(summary.earlierOutputs) << ",\n  \"failed\": " << summary.Failed()
    << "\n}\n";
  const std::string text = j.str();
  qhost::tAtomicOutputFile file;
  if (!file.Create(path, error)) return false;
  // write() may take fewer bytes than offered: if it takes 4096 of 10000, the next call starts at
  // 4096 with 5904 left.
  for (size_t at = 0; at < text.size();) {
    const ssize_t n = write(file.Fd(), text.data() + at, text.size() - at);
    // 0 counts as a failure as well, since `at` would not move and the loop would never end.
    if (n <= 0) {
      *error = "cannot write " + path;
      // Leaving without Commit lets the destructor of `file` remove the temporary; a summary
      // already at `path` stays as it was.
      return false;
    }
    at += static_cast<size_t>(n);
  }
  // Only here does the text reach `path`: Commit syncs and closes the temporary, then renames it
  // into place.
  return file.Commit(error);
}
