#include "formats/lv2/lv2_ports.h"

#include <cctype>

namespace quellar::lv2 {

std::string PortSymbol(int index) {
  return IsParameter(index) ? kParameterTable[static_cast<size_t>(index)].Symbol : "";
}

// The table's name split into its words at the capitals, trailing spaces gone;
// each word after the first is lower-cased.
std::string PortLabel(int index) {
  std::string out;
  if (!IsParameter(index)) return out;
  for (const char* p = kParameterTable[static_cast<size_t>(index)].Name; *p && *p != ' '; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (std::isupper(c) && !out.empty()) {
      out += ' ';
      out += static_cast<char>(std::tolower(c));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace quellar::lv2
