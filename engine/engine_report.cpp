/*
 * Keeps one process-wide reporter pointer and forwards texts to it.
 */
#include "engine/engine_report.h"

#include <atomic>

namespace quellar {

namespace {
std::atomic<tReportProc> gReporter{nullptr};
}  // namespace

void SetEngineReporter(tReportProc proc) { gReporter.store(proc, std::memory_order_release); }

void EngineReport(const char* text) {
  // Loading the pointer once keeps a concurrent reset from nulling it between test and call.
  if (tReportProc proc = gReporter.load(std::memory_order_acquire)) proc(text);
}

}  // namespace quellar
