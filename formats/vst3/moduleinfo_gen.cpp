// quellar-vst3-moduleinfo FILE: writes the bundle's moduleinfo.json, at build time,
// from the constants the factory answers with (identity.h, class_id.h): the module's
// name and version, the factory's vendor, address and flags, and its one class.
// Plain JSON (a subset of the JSON5 hosts read).
#include <cstdio>
#include <string>

#include "formats/vst3/class_id.h"
#include "formats/vst3/identity.h"
#include "formats/vst3/vst3_abi.h"
#include "platform/os/c_file.h"

namespace {

std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c; ++c) {
    if (*c == '"' || *c == '\\') {
      out += '\\';
      out += *c;
    } else if (static_cast<unsigned char>(*c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(*c)));
      out += escaped;
    } else {
      out += *c;
    }
  }
  return out + "\"";
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// "Fx|Spatial" as the JSON array ["Fx", "Spatial"].
std::string SubCategories(const std::string& joined) {
  std::string out = "[";
  size_t from = 0;
  for (;;) {
    // For "Fx|Spatial" the first bar is at 2, so "Fx" is taken and from becomes 3; the next search
    // finds no bar, and the rest, "Spatial", ends the loop. The comma is added only after that
    // test, so none follows the last item.
    const size_t bar = joined.find('|', from);
    out += Quoted(joined.substr(from, bar == std::string::npos ? std::string::npos : bar - from).c_str());
    if (bar == std::string::npos) break;
    out += ", ";
    from = bar + 1;
  }
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quellar::vst3;
  if (argc != 2) {
    std::fprintf(stderr, "usage: quellar-vst3-moduleinfo FILE\n");
    return 2;
  }
  std::string json = "{\n";
  json += "  \"Name\": " + Quoted(kModuleName) + ",\n";
  json += "  \"Version\": " + Quoted(kModuleVersion) + ",\n";
  json += "  \"Factory Info\": {\n";
  json += "    \"Vendor\": " + Quoted(kModuleVendor) + ",\n";
  json += "    \"URL\": " + Quoted(kModuleUrl) + ",\n";
  json += "    \"E-Mail\": " + Quoted(kModuleEmail) + ",\n";
  json += "    \"Flags\": {\n";
  // The literal is made a std::string first because Bool returns a plain pointer, and + can't join
  // two of those.
  json += std::string("      \"Unicode\": ") + Bool(kModuleFactoryFlags & kFactoryUnicode) + ",\n";
  json += std::string("      \"Classes Discardable\": ") + Bool(kModuleFactoryFlags & kFactoryClassesDiscardable) + ",\n";
  json += std::string("      \"Component Non Discardable\": ") +
          Bool(kModuleFactoryFlags & kFactoryComponentNonDiscardable) + "\n";
  json += "    }\n";
  json += "  },\n";
  json += "  \"Compatibility\": [],\n";
  json += "  \"Classes\": [\n";
  json += "    {\n";
  // The id's text is a constant of its own, not derived from the class words, so the two must
  // change together.
  json += "      \"CID\": " + Quoted(kEffectClassText) + ",\n";
  json += "      \"Category\": " + Quoted(kAudioEffectClass) + ",\n";
  json += "      \"Name\": " + Quoted(kModuleName) + ",\n";
  json += "      \"Vendor\": " + Quoted(kModuleVendor) + ",\n";
  json += "      \"Version\": " + Quoted(kModuleVersion) + ",\n";
  json += "      \"SDKVersion\": " + Quoted(kModuleFormatVersion) + ",\n";
  json += "      \"Sub Categories\": " + SubCategories(kModuleSubCategories) + ",\n";
  json += "      \"Class Flags\": " + std::to_string(kModuleClassFlags) + ",\n";
  json += "      \"Cardinality\": " + std::to_string(kManyInstances) + ",\n";
  json += "      \"Snapshots\": []\n";
  json += "    }\n";
  json += "  ]\n";
  json += "}\n";
  quellar::os::tFile f(std::fopen(argv[1], "wb"));
  // fclose is part of the test because buffered bytes may only be written then, so a full disk may
  // show only there.
  if (!f || std::fwrite(json.data(), 1, json.size(), f.get()) != json.size() || std::fclose(f.release()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
