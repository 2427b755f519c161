// Who the plug-in is, the same in every format: the name hosts list it under and
// its maker. Each format adds its own ids and version numbering.
#pragma once

namespace quellar {

inline constexpr char kProductName[] = "Quellar";
inline constexpr char kVendorName[] = "Quellar Audio";

}  // namespace quellar
