// The one dispatcher: the C functions the host calls, each routing to the
// instance (TClapPlugin) inside the floating-point guard and letting no
// exception out. It converts nothing and decides nothing.
#pragma once

#include "formats/clap/clap_abi.h"

namespace quellar::clap {

// The plug-in's function table, its data pointing at the instance.
tPlugin PluginInterface(void* pluginData);

}  // namespace quellar::clap
