// quellar-render --info: what a host sees of the plug-in, as a table.
#include <algorithm>
#include <array>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "renderer/lib/user_values.h"
#include "renderer/cli/arguments.h"
#include "renderer/cli/command_table.h"
#include "renderer/cli/plugin_session.h"

namespace {

constexpr float kInfoSampleRate = 44100.0f;

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

std::string FlagNames(int32_t flags) {
  static const struct {
    int32_t bit;
    const char* name;
  } kNames[] = {{1, "editor"},
                {2, "clip"},
                {4, "vu"},
                {8, "mono"},
                {16, "replacing"},
                {32, "chunks"},
                {4096, "double-replacing"}};
  std::string names;
  int32_t rest = flags;
  for (const auto& n : kNames) {
    if (!(flags & n.bit)) continue;
    names += (names.empty() ? "" : ", ") + std::string(n.name);
    rest &= ~n.bit;
  }
  if (rest) names += (names.empty() ? "" : ", ") + Hex(static_cast<uint32_t>(rest));
  return Hex(static_cast<uint32_t>(flags)) + (names.empty() ? "" : " (" + names + ")");
}

// The parameter table: each value as --set takes it back (so a line's name and value
// pasted as --set NAME=VALUE give the same host value), the host value itself, and the
// plug-in's own text. Another plug-in's parameters, whose names and units the table
// does not know, show their host values; a plug-in's unit label, when it gives one,
// follows its text.
void PrintParameters(std::ostream& out, qhost::tHostedEffect& fx) {
  constexpr int kColumns = 5;
  using tRow = std::array<std::string, kColumns>;
  std::vector<tRow> rows{{"#", "Name", "Value", "Host", "Display"}};
  for (int i = 0; i < fx.NumParams(); ++i) {
    const std::string name = qhost::Trimmed(fx.ParamName(i));
    const float host = fx.GetParameter(i);
    const bool ours = qhost::TableParameterOf(name) == i;
    const std::string label = qhost::Trimmed(fx.ParamLabel(i));
    rows.push_back({std::to_string(i), name, ours ? qhost::UserValueText(i, host) : qhost::HostValueText(host),
                    qhost::HostValueText(host),
                    qhost::Trimmed(fx.ParamDisplay(i)) + (label.empty() ? "" : " " + label)});
  }
  size_t w[kColumns] = {};
  for (const auto& r : rows)
    for (int c = 0; c < kColumns; ++c) w[c] = std::max(w[c], r[static_cast<size_t>(c)].size());
  auto pad = [](const std::string& s, size_t width, bool right) {
    const std::string fill(width - s.size(), ' ');
    return right ? fill + s : s + fill;
  };
  for (const auto& r : rows) {
    const std::string line = pad(r[0], w[0], true) + "  " + pad(r[1], w[1], false) + "  " + pad(r[2], w[2], true) +
                             "  " + pad(r[3], w[3], true) + "  " + r[4];
    out << qhost::Trimmed(line) << '\n';
  }
}

int RunInfo(const tArguments& args) {
  tPluginSession session;
  std::string error;
  if (!OpenSession(args, kInfoSampleRate, &session, &error)) return Fail(error);
  qhost::tHostedEffect& fx = *session.effect;
  const vst2::AEffect& e = *fx.Raw();
  auto row = [](const char* key, const std::string& value) {
    std::cout << std::left << std::setw(12) << key << ' ' << value << '\n';
  };
  row("Plug-in", session.library.Path() + " (entry " + session.library.EntryName() + ")");
  row("Effect", fx.EffectName());
  row("Vendor", fx.VendorString());
  row("Product", fx.ProductString());
  // Appended, not "\"" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
  std::string id(1, '"');
  id += qhost::FourCCText(e.uniqueID);
  id += "\" ";
  id += Hex(static_cast<uint32_t>(e.uniqueID));
  row("Unique ID", id);
  row("Version", std::to_string(e.version));
  row("VST version", std::to_string(fx.Dispatch(vst2::effGetVstVersion)));
  row("Category", std::to_string(fx.Dispatch(vst2::effGetPlugCategory)));
  row("Inputs", std::to_string(e.numInputs));
  row("Outputs", std::to_string(e.numOutputs));
  row("Flags", FlagNames(e.flags));
  row("Latency", std::to_string(e.initialDelay) + " samples (initialDelay)");
  row("Programs", std::to_string(e.numPrograms) + ", current \"" + fx.ProgramName() + "\"");
  row("Parameters", std::to_string(e.numParams));
  std::cout << '\n';
  PrintParameters(std::cout, fx);
  return 0;
}

const tCommandRegistration kInfo({"--info", "", 0, 0, "--info [--plugin PATH] [--set NAME=VALUE]...",
                                  "show what a host sees, parameters included", RunInfo});

}  // namespace
