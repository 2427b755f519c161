// quellar-render --info: what a host sees of the plug-in, as a table.
#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "tools/quellar-render/arguments.h"
#include "tools/quellar-render/command_table.h"
#include "tools/quellar-render/plugin_session.h"

namespace {

// The rate the session is opened at; this command reads no audio file that could supply one.
constexpr float kInfoSampleRate = 44100.0f;

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Names the known bits and shows what remains in hex: 273 (256 + 16 + 1) gives "0x00000111
// (editor, replacing, 0x00000100)", and 0 gives the hex number alone.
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

// Collects every row as text before printing, since a column's width is known only after its last
// cell. The headings are the first row and so count towards the widths.
void PrintParameters(std::ostream& out, qhost::tHostedEffect& fx) {
  struct tRow {
    std::string index, name, value, display, label;
  };
  std::vector<tRow> rows{{"#", "Name", "Value", "Display", "Label"}};
  for (int i = 0; i < fx.NumParams(); ++i) {
    char value[32];
    std::snprintf(value, sizeof value, "%.6g", static_cast<double>(fx.GetParameter(i)));
    rows.push_back({std::to_string(i), qhost::Trimmed(fx.ParamName(i)), value, qhost::Trimmed(fx.ParamDisplay(i)),
                    qhost::Trimmed(fx.ParamLabel(i))});
  }
  size_t w[5] = {};
  for (const auto& r : rows) {
    const std::string* cells[5] = {&r.index, &r.name, &r.value, &r.display, &r.label};
    for (int c = 0; c < 5; ++c) w[c] = std::max(w[c], cells[c]->size());
  }
  auto pad = [](const std::string& s, size_t width, bool right) {
    // The width must be no less than the text's size, or the unsigned subtraction wraps to a huge
    // count; the widths are maxima over these same rows, which ensures it.
    const std::string fill(width - s.size(), ' ');
    return right ? fill + s : s + fill;
  };
  for (const auto& r : rows) {
    std::string line = pad(r.index, w[0], true) + "  " + pad(r.name, w[1], false) + "  " + pad(r.value, w[2], true) +
                       "  " + pad(r.display, w[3], false) + "  " + r.label;
    out << qhost::Trimmed(line) << '\n';
  }
}

// Opens the plug-in as the arguments ask, then prints its identity and parameters. Some values
// come straight from the AEffect structure, others from calls into the plug-in, so the session has
// to stay open until the last row is printed.
int RunInfo(const tArguments& args) {
  tPluginSession session;
  std::string error;
  if (!OpenSession(args, kInfoSampleRate, &session, &error)) return Fail(error);
  // Both references point into what the session holds and are valid no longer than it is.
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
  // The ID is shown as text and as hex, because its bytes need not all be readable characters.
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

// RunInfo is private to its file; this static object, built before main, hands its address to the
// command table's side, together with the flag and the help text that PrintUsage prints.
const tCommandRegistration kInfo({"--info", "", 0, 0, "--info [--plugin PATH] [--set NAME=VALUE]...",
                                  "show what a host sees, parameters included", RunInfo});

}  // namespace
