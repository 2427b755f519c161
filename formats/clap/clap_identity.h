// Who the CLAP plug-in is: its one descriptor, as the plug-in factory lists it.
// The id is the LV2 plug-in URI's domain reversed; hosts save sessions under it,
// so it never changes. Name, vendor and version are the VST 2 and LV2 ones.
#pragma once

#include "formats/clap/clap_abi.h"
#include "core/product.h"

namespace quellar::clap {

inline constexpr char kPluginId[] = "org.example.quellar.quellar";
inline constexpr const char* kPluginName = kProductName;
inline constexpr const char* kPluginVendor = kVendorName;
inline constexpr char kPluginVersion[] = "2.0";
inline constexpr char kPluginUrl[] = "http://quellar.example.org/plugins/quellar";

extern const tPluginDescriptor kDescriptor;

}  // namespace quellar::clap
