/*
 * Parses the bytes of an ELF file to list the symbols it exports. ReadExports loads the whole
 * file, checks the header, copies the section table and walks the first dynamic symbol section,
 * taking names from the string table that section links to. Offsets and sizes from the file are
 * compared with its length before the bytes they point at are read.
 */
#include "hosts/vst2-validate/elf_exports.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace vv {

bool ReadExports(const std::string& path, std::vector<tExportedSymbol>* out, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Subtracts instead of adding, because the sum could wrap: offset 100 with size 2^64 - 50 would
  // add up to 50 and seem to fit.
  auto fits = [&](uint64_t offset, uint64_t size) { return offset <= bytes.size() && size <= bytes.size() - offset; };
  Elf64_Ehdr eh;
  if (!fits(0, sizeof eh)) return *error = "too short for an ELF header", false;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return *error = "not a 64-bit little-endian ELF file", false;
  if (eh.e_type != ET_DYN) return *error = "not a shared object", false;
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || !fits(eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr)))
    return *error = "bad section table", false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  std::memcpy(sections.data(), bytes.data() + eh.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_type != SHT_DYNSYM) continue;
    if (sh.sh_link >= sections.size()) return *error = "bad symbol table link", false;
    const Elf64_Shdr& strtab = sections[sh.sh_link];
    if (!fits(sh.sh_offset, sh.sh_size) || !fits(strtab.sh_offset, strtab.sh_size))
      return *error = "bad symbol table", false;
    const size_t count = sh.sh_size / sizeof(Elf64_Sym);
    // Entry 0 of an ELF symbol table is the reserved null symbol.
    for (size_t i = 1; i < count; ++i) {
      Elf64_Sym sym;
      // Copied out because the symbol's position in the byte buffer need not be aligned for
      // Elf64_Sym.
      std::memcpy(&sym, bytes.data() + sh.sh_offset + i * sizeof(Elf64_Sym), sizeof sym);
      const int bind = ELF64_ST_BIND(sym.st_info), type = ELF64_ST_TYPE(sym.st_info);
      // An undefined section index marks a symbol the library imports, and local symbols are not
      // offered to other modules.
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE)) continue;
      if (ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT && ELF64_ST_VISIBILITY(sym.st_other) != STV_PROTECTED)
        continue;
      if (sym.st_name >= strtab.sh_size) continue;
      const char* name = bytes.data() + strtab.sh_offset + sym.st_name;
      const size_t maxLen = strtab.sh_size - sym.st_name;
      tExportedSymbol s;
      // The length is capped in case the last name has no terminator: with a 100-byte table and
      // st_name 90, at most 10 bytes are examined.
      s.name.assign(name, strnlen(name, maxLen));
      s.code = type == STT_FUNC || type == STT_GNU_IFUNC;
      out->push_back(s);
    }
    return true;
  }
  return *error = "no dynamic symbol table", false;
}

}  // namespace vv
