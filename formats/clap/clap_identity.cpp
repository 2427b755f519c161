#include "formats/clap/clap_identity.h"

namespace quellar::clap {

namespace {
// Standard feature words: what the plug-in is (an audio effect), its channel
// layout (stereo) and what it is for (mixing utility).
const char* const kFeatures[] = {"audio-effect", "stereo", "utility", "mixing", nullptr};
}  // namespace

const tPluginDescriptor kDescriptor = {
    kVersion,
    kPluginId,
    kPluginName,
    kPluginVendor,
    kPluginUrl,
    "",  // manual
    "",  // support
    kPluginVersion,
    "Removes or isolates the centre of a stereo mix: the lead vocal, for karaoke and practice tracks",
    kFeatures,
};

}  // namespace quellar::clap
