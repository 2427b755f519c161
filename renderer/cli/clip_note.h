// What quellar-render says about an output whose samples did not all fit its encoding,
// in the single-file run and under each file of a batch.
#pragma once

#include <cstddef>
#include <string>

#include "renderer/lib/render_job.h"

// "quellar-render: OUT: 2,404 samples clipped (peak +0.8 dBFS); --normalize gives an
// unclipped file"; empty when nothing clipped.
std::string ClipNote(const qhost::tOutputReport& output);

// The batch summary's line: "Clipped samples in 2 of 6 files (--normalize gives unclipped
// files)"; empty when no file clipped.
std::string ClipSummary(size_t clippedFiles, size_t writtenFiles);

// 2404 as "2,404".
std::string WithThousands(int64_t n);
