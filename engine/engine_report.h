// Where the frame operations' consistency checks ("error 1" ... "error 8") go.
// The engine only calls EngineReport; whoever hosts it installs a reporter (the
// plug-in installs a non-blocking message-box stand-in). The default does
// nothing. The reporter is called on the audio thread, so it must not block;
// texts are string literals and stay valid for ever.
#pragma once

namespace quellar {

using tReportProc = void (*)(const char* text);

// Installs a reporter; nullptr restores the default (discard). Thread-safe.
void SetEngineReporter(tReportProc proc);

// Hands text to the current reporter.
void EngineReport(const char* text);

}  // namespace quellar
