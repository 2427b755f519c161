// The dynamic symbols a shared library defines, read straight from its ELF file
// (64-bit little-endian), without loading it.
#pragma once

#include <string>
#include <vector>

namespace vv {

struct tExportedSymbol {
  std::string name;
  bool code = false;  // a function (or an indirect function), not data
};

// False with *error when the file is not a readable 64-bit ELF shared object.
bool ReadExports(const std::string& path, std::vector<tExportedSymbol>* out, std::string* error);

}  // namespace vv
