/*
 * Holds the one table of commands that the program fills before main runs, and the two ways
 * commands and main write to the terminal: the usage text and error messages. Static registrations
 * append to the table through Instance; afterwards a flag is looked up with Find and the entry's
 * run function is called. PrintUsage only reads the table, so it can print the same help to stdout
 * or stderr.
 */
#include "renderer/cli/command_table.h"

#include <algorithm>
#include <iostream>

tCommandTable& tCommandTable::Instance() {
  // Built on the first call, so a registration in another source file can add its command
  // whichever file's statics are initialised first.
  static tCommandTable table;
  return table;
}

// Returns the first match if two commands share a flag. The pointer leads into the vector, so a
// later Add may leave it dangling; look commands up only once registration is over.
const tCommand* tCommandTable::Find(const std::string& flag) const {
  auto it = std::find_if(commands_.begin(), commands_.end(), [&](const tCommand& c) { return c.flag == flag; });
  return it == commands_.end() ? nullptr : &*it;
}

int Fail(const std::string& message, int code) {
  std::cerr << kToolName << ": " << message << '\n';
  return code;
}

void PrintUsage(std::ostream& out, const tCommandTable& table) {
  // The default command first, the others by flag (registration order is not fixed).
  std::vector<const tCommand*> order;
  // Pointers are sorted instead of the commands, which leaves the const table in its own order.
  for (const auto& c : table.Commands()) order.push_back(&c);
  // An empty flag compares less than any other string, which is what puts the default command at
  // the top.
  std::sort(order.begin(), order.end(), [](const tCommand* a, const tCommand* b) { return a->flag < b->flag; });
  out << "usage:\n";
  for (const tCommand* c : order) out << "  " << kToolName << ' ' << c->synopsis << "\n      " << c->summary << '\n';
  out << "\noptions:\n"
         "  --plugin PATH      the VST 2 plug-in (default: QuellarV20.so beside this tool)\n"
         "  --set NAME=VALUE   set a parameter, by name (see --info) or index, in the unit the editor\n"
         "                     shows: Mode=Isolate, Gain=+6dB, BassCutoff=120Hz, TrebCutoff=8kHz,\n"
         "                     CentreWidth=15%, PhaseWindow=pi/4, TrackLow=C3, TrackRange=2oct;\n"
         "                     a bare number from 0 to 1 is the host's value; repeatable\n"
         "  --preset NAME      start from a named preset (karaoke, acappella, ...; --preset list\n"
         "                     says what each is for); --set options after it change it\n"
         "  --stems            write both stems: NAME.instrumental.EXT (Remove) and NAME.centre.EXT (Isolate)\n"
         "  --out DIR          write the outputs into DIR (default: beside each input)\n"
         "  --format EXT       the outputs' format in batch runs: wav, flac, aiff, ogg, opus or mp3\n"
         "                     (default: the input's, or wav when it cannot be written)\n"
         "  -j N, --jobs N     files at a time (default: one per core)\n"
         "  -y, --force        replace existing outputs\n"
         "  --float            32-bit float samples in .wav and .aiff (default: the input's depth,\n"
         "                     24-bit for compressed or float input; 16- and 8-bit are dithered)\n"
         "  --normalize[=LEVEL] lower outputs that would peak above LEVEL (default -1dB) to peak at\n"
         "                     it, both stems by one gain; without it, samples beyond full scale\n"
         "                     are clipped, and a warning counts them\n"
         "  -q, --quiet        no progress bars and no list of what was written\n"
         "  --block N          frames per processing call (default 512)\n"
         "  --help             this text\n";
}
