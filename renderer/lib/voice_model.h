// The trained voice network of quellar-render --quality best: the weights file
// models/voice.qvm, built into the program (generators/voice-model trains it).
#pragma once

#include <string>

#include "engine/voice_net.h"

namespace qhost {

// The network, loaded once per process on first use (thread-safe); null, with a
// one-line reason, if the built-in weights do not load.
const quellar::tVoiceNet* BuiltInVoiceModel(std::string* error);

}  // namespace qhost
