// The module's identity as its factory answers it (entry.cpp) and as the bundle's
// Contents/Resources/moduleinfo.json states it for hosts that read that file
// instead of loading the module (moduleinfo_gen.cpp writes it from these at build
// time). Constants only; the class id is in class_id.h.
#pragma once

#include <cstdint>

#include "formats/vst3/vst3_abi.h"
#include "core/product.h"

namespace quellar::vst3 {

inline constexpr const char* kModuleVendor = kVendorName;
inline constexpr char kModuleUrl[] = "https://quellar.invalid";
inline constexpr char kModuleEmail[] = "info@quellar.invalid";
inline constexpr const char* kModuleName = kProductName;
inline constexpr char kModuleSubCategories[] = "Fx|Spatial";  // '|' between categories, as the factory answers
inline constexpr char kModuleVersion[] = "2.0.0";
inline constexpr char kModuleFormatVersion[] = "VST 3.7.0";
inline constexpr int32_t kModuleFactoryFlags = kFactoryUnicode;
// Not distributable: processor and controller are one object.
inline constexpr uint32_t kModuleClassFlags = 0;

}  // namespace quellar::vst3
