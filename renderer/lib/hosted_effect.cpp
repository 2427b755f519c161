/*
 * Drives one plug-in instance through its effect record. Create calls the library's entry and
 * wraps the record only if its magic matches; after that, nearly everything goes through the
 * record's dispatcher. Start comes before processing, and Close ends the instance, after which no
 * other call may be made.
 */
#include "renderer/lib/hosted_effect.h"

#include <cctype>
#include <cstring>

namespace qhost {

// A plug-in may call this from inside its entry, before any tHostedEffect exists; many refuse to
// load if the version comes back as 0.
intptr_t DefaultHostCallback(vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

std::string FourCCText(int32_t id) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned char c = static_cast<unsigned char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    s += std::isprint(c) ? static_cast<char>(c) : '?';
  }
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

std::unique_ptr<tHostedEffect> tHostedEffect::Create(const tPluginLibrary& library, std::string* error,
                                                     vst2::HostCallback callback) {
  if (!library.Entry()) {
    if (error) *error = "no plug-in loaded";
    return nullptr;
  }
  vst2::AEffect* effect = library.Entry()(callback);
  if (!effect) {
    if (error) *error = "the plug-in refused to create an instance";
    return nullptr;
  }
  if (effect->magic != vst2::kEffectMagic) {
    if (error) *error = "not a VST 2 effect (bad magic)";
    return nullptr;
  }
  return std::unique_ptr<tHostedEffect>(new tHostedEffect(effect));
}

tHostedEffect::~tHostedEffect() { Close(); }

void tHostedEffect::Close() {
  if (closed_) return;
  // Makes a second Close, or the destructor after Close, do nothing: effClose normally frees the
  // instance, so it must be sent once.
  closed_ = true;
  effect_->dispatcher(effect_, vst2::effClose, 0, 0, nullptr, 0.0f);
}

intptr_t tHostedEffect::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void tHostedEffect::Start(float sampleRate, int32_t blockSize) {
  // Rate and block size are set before Resume, so the plug-in knows both when it is switched on.
  Dispatch(vst2::effOpen);
  Dispatch(vst2::effSetSampleRate, 0, 0, nullptr, sampleRate);
  Dispatch(vst2::effSetBlockSize, 0, blockSize);
  Resume();
}

void tHostedEffect::SetProgramName(const std::string& name) {
  // The dispatcher takes a non-const pointer, so the plug-in gets a writable copy.
  std::string copy = name;
  Dispatch(vst2::effSetProgramName, 0, 0, copy.data());
}

std::string tHostedEffect::Text(int32_t opcode, int32_t index) {
  // Zeroed first, so an opcode the plug-in does not handle reads as an empty string.
  char buf[256] = {};
  Dispatch(opcode, index, 0, buf);
  buf[sizeof buf - 1] = 0;
  return buf;
}

int tHostedEffect::FindParameter(const std::string& name) {
  auto lower = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wanted = lower(Trimmed(name));
  // The lowest index wins where two parameters share a name.
  for (int i = 0; i < NumParams(); ++i)
    if (lower(Trimmed(ParamName(i))) == wanted) return i;
  return -1;
}

}  // namespace qhost
