/*
 * Holds the tool's one table of commands, looks a command up by its flag, and prints errors and
 * the usage text built from the table.
 */
#include "tools/quellar-render/command_table.h"

#include <algorithm>
#include <iostream>

tCommandTable& tCommandTable::Instance() {
  // Built on the first call, so a static object in another file can use the table before main,
  // whatever order the files are initialised in.
  static tCommandTable table;
  return table;
}

const tCommand* tCommandTable::Find(const std::string& flag) const {
  auto it = std::find_if(commands_.begin(), commands_.end(), [&](const tCommand& c) { return c.flag == flag; });
  return it == commands_.end() ? nullptr : &*it;
}

// Returns the code it was given, so a command can report and leave in one statement.
int Fail(const std::string& message, int code) {
  std::cerr << kToolName << ": " << message << '\n';
  return code;
}

void PrintUsage(std::ostream& out, const tCommandTable& table) {
  // The default command first, the others by flag (registration order is not fixed).
  std::vector<const tCommand*> order;
  for (const auto& c : table.Commands()) order.push_back(&c);
  // An empty flag sorts before "--info". Pointers are sorted, which leaves the table's own order
  // alone.
  std::sort(order.begin(), order.end(), [](const tCommand* a, const tCommand* b) { return a->flag < b->flag; });
  out << "usage:\n";
  for (const tCommand* c : order) out << "  " << kToolName << ' ' << c->synopsis << "\n      " << c->summary << '\n';
  out << "\noptions:\n"
         "  --plugin PATH      the VST 2 plug-in (default: QuellarV20.so beside this tool)\n"
         "  --set NAME=VALUE   set a parameter, by name (see --info) or index; repeatable\n"
         "  --block N          frames per processing call (default 512)\n"
         "  --help             this text\n";
}
