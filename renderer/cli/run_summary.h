// What a render run did, input by input: said at the end of a batch, and written for
// scripts with --summary FILE.json.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "renderer/lib/render_job.h"

struct tInputRecord {
  std::string input;
  std::vector<std::string> written;  // outputs made by this run
  std::vector<std::string> skipped;  // outputs that existed and were left as they were
  std::string failure;               // why the input failed; empty when it did not
  qhost::tJobReport report;          // of the render, when there was one
};

struct tRunSummary {
  std::vector<tInputRecord> inputs;
  std::vector<std::string> notAudio;        // files in folders that are not audio
  std::vector<std::string> earlierOutputs;  // files in folders this tool wrote before
  int staleTemporaries = 0;                 // left by a run that was killed, removed by this one
  int Failed() const;
};

// The end of a batch on stdout: what was written (the list left out when `quiet`), what
// was skipped, left out and removed, what each input's render noticed, and what failed.
void PrintSummary(std::ostream& out, const tRunSummary& summary, bool quiet);

// The same for scripts, as JSON. False with a one-line reason when it cannot be written.
bool WriteSummaryJson(const std::string& path, const tRunSummary& summary, std::string* error);
