// vst2-validate: loads a Linux VST 2 plug-in and runs groups of cases against it, each
// case in a child process of its own. Exit status 0 when every case passed.
#include <cstdio>
#include <string>

#include "hosts/vst2-validate/groups.h"
#include "hosts/vst2-validate/host.h"
#include "hosts/vst2-validate/options.h"
#include "hosts/vst2-validate/validator.h"

namespace vv {

// The table order is both the listing order and the run order. The names are what --only is
// checked against, through IsGroupName, and UsageText repeats them by hand, so a new group needs
// its name added there too.
const tGroup kGroups[] = {
    {"binary", RunBinaryGroup, "symbols, entry, what loading does"},
    {"lifecycle", RunLifecycleGroup, "create/close, load/unload, start-up orders, instances on threads"},
    {"dispatcher", RunDispatcherGroup, "every opcode with extreme arguments"},
    {"audio", RunAudioGroup, "rates, block sizes, buffer layouts, hard signals"},
    {"latency", RunLatencyGroup, "impulse delay against initialDelay"},
    {"threads", RunThreadsGroup, "parameters and texts while audio runs, round trips, save/restore"},
    {"realtime", RunRealtimeGroup, "allocations, locks and time in the audio callback"},
    {"editor", RunEditorGroup, "the editor window under X"},
    {"fuzz", RunFuzzGroup, "seeded random call sequences"},
};
const int kGroupCount = static_cast<int>(sizeof kGroups / sizeof kGroups[0]);

// Returns the exit status: 1 when no instance could be started, otherwise 0.
int ListParameters() {
  // Informational: runs in this process, not as a case.
  tCase c;
  tPlugin plugin;
  // Declared after plugin, so it is destroyed first: the instance goes before the object that
  // holds its library.
  auto fx = plugin.Started(c);
  if (!fx) {
    std::fprintf(stderr, "vst2-validate: cannot load or instantiate the plug-in\n");
    return 1;
  }
  // Text returns temporary strings; they live until the whole printf statement ends, so the c_str
  // pointers stay valid while it prints.
  for (int i = 0; i < fx->Params(); ++i)
    std::printf("%4d  %-24s %-10g %s %s\n", i, fx->Text(vst2::effGetParamName, i, 64).c_str(),
                static_cast<double>(fx->GetParameter(i)), fx->Text(vst2::effGetParamDisplay, i, 64).c_str(),
                fx->Text(vst2::effGetParamLabel, i, 64).c_str());
  return 0;
}

bool IsGroupName(const std::string& name) {
  for (const auto& g : kGroups)
    if (name == g.name) return true;
  return false;
}

}  // namespace vv

int main(int argc, char** argv) {
  vv::tOptions options;
  std::string error;
  if (!vv::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vst2-validate: %s\n%s", error.c_str(), vv::UsageText());
    // Status 2 marks a bad command line, apart from the 1 returned when the plug-in cannot be
    // loaded.
    return 2;
  }
  // Answered before anything touches a plug-in, since ParseOptions lets --list-groups through
  // without one.
  if (options.listGroups) {
    for (const auto& g : vv::kGroups) std::printf("%-11s %s\n", g.name, g.about);
    return 0;
  }
  // Line buffering also holds when stdout is a pipe or a file, so finished lines do not sit in the
  // buffer, where a forked child would inherit a copy and could print them again.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  vv::tValidator validator(options);
  if (options.listParameters) return vv::ListParameters();
  std::printf("vst2-validate %s, strictness %d, seed %llu\n", options.plugin.c_str(), options.strictness,
              static_cast<unsigned long long>(options.seed));
  if (!validator.Probe()) {
    std::printf("the plug-in could not be loaded or instantiated; nothing else was run\n");
    validator.Finish();
    // Finish's result is ignored here, so a failed probe exits with 1 whatever it returns.
    return 1;
  }
  // Walks the table, so "--only fuzz,binary" still runs binary first.
  for (const auto& g : vv::kGroups)
    if (validator.GroupSelected(g.name)) g.run(validator);
  return validator.Finish();
}
