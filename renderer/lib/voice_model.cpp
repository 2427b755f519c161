/*
 * Links the network's weight bytes straight into the program and hands out one shared network
 * parsed from them. The assembler block defines the data and its size, the two declarations below
 * reach those symbols from C++, and the first caller triggers parsing.
 */
#include "renderer/lib/voice_model.h"

#include <cstdint>

#include "engine/voice_features.h"

// The weights, as the file's bytes in the program's read-only data.
asm(".section .rodata\n"
    ".balign 16\n"
    "quellar_voice_model_begin:\n"
    ".incbin \"" QUELLAR_VOICE_MODEL_FILE "\"\n"
    "quellar_voice_model_end:\n"
    ".balign 16\n"
    "quellar_voice_model_size:\n"
    ".quad quellar_voice_model_end - quellar_voice_model_begin\n"
    ".previous\n");
// The asm labels pin the exact symbol names, so they must match the labels in the assembler block.
extern "C" const uint8_t quellar_voice_model_begin[] asm("quellar_voice_model_begin");
extern "C" const uint64_t quellar_voice_model_size asm("quellar_voice_model_size");

namespace qhost {

namespace {

struct tLoaded {
  quellar::tVoiceNet net;
  std::string error;
  tLoaded() {
    if (!net.Load(quellar_voice_model_begin, static_cast<size_t>(quellar_voice_model_size), &error))
      error = "the built-in voice model does not load: " + error;
    else if (net.Bands() != quellar::kVoiceBands)
      error = "the built-in voice model has " + std::to_string(net.Bands()) + " bands where the features have " +
              std::to_string(quellar::kVoiceBands);
  }
};

}  // namespace

const quellar::tVoiceNet* BuiltInVoiceModel(std::string* error) {
  // A failure is kept as well: later calls return null with the same reason and never retry.
  static const tLoaded loaded;
  if (!loaded.error.empty()) {
    if (error) *error = loaded.error;
    return nullptr;
  }
  return &loaded.net;
}

}  // namespace qhost
