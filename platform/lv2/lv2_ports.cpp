#include "platform/lv2/lv2_ports.h"

#include <cctype>

namespace quellar::lv2 {

namespace {

// The table's name split into its words at the capitals, trailing spaces gone;
// `join` goes between the words, each of which after the first is lower-cased.
std::string Words(int index, char join, bool lowerFirst) {
  std::string out;
  if (!IsParameter(index)) return out;
  for (const char* p = kParameterTable[static_cast<size_t>(index)].Name; *p && *p != ' '; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (std::isupper(c) && !out.empty()) {
      out += join;
      out += static_cast<char>(std::tolower(c));
    } else {
      out += static_cast<char>(out.empty() && lowerFirst ? std::tolower(c) : c);
    }
  }
  return out;
}

}  // namespace

std::string PortSymbol(int index) { return Words(index, '_', true); }

std::string PortLabel(int index) { return Words(index, ' ', false); }

}  // namespace quellar::lv2
