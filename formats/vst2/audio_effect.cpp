/*
 * Carries each host call from a C function pointer in the effect record to a virtual method of the
 * object behind it. The constructor fills the record and stores the object's own pointer there;
 * the entries get it back through FromRecord, and dispatcher sorts the requests that have no
 * pointer of their own. Text answers are written to a local buffer first and then copied out, cut
 * to length. Calls the other way, from plug-in to host, pass through CallHost with the same
 * record.
 */
#include "formats/vst2/audio_effect.h"

#include <cstring>

#include "platform/os/fpu_guard.h"
#include "formats/vst2/eff_editor.h"
#include "core/float_text.h"

namespace quellar {

namespace {

using os::tFpuGuard;

// The C entries the record points at: find the object, guard the call, route it.
intptr_t DispatcherEntry(vst2::AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // Declared ahead of the try block, so it is destroyed last and the host's floating-point state
  // returns only after a handler has finished.
  tFpuGuard guard;
  TAudioEffect* effect = TAudioEffect::FromRecord(e);
  if (!effect) return 0;
  try {
    return effect->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void ProcessEntry(vst2::AEffect* e, float** inputs, float** outputs, int32_t frames) {
  tFpuGuard guard;
  TAudioEffect* effect = TAudioEffect::FromRecord(e);
  // Zero frames pass this test, so an override must cope with an empty block.
  if (!effect || !inputs || !outputs || frames < 0) return;
  try {
    effect->process(inputs, outputs, frames);
  } catch (...) {
  }
}

void ProcessReplacingEntry(vst2::AEffect* e, float** inputs, float** outputs, int32_t frames) {
  tFpuGuard guard;
  TAudioEffect* effect = TAudioEffect::FromRecord(e);
  if (!effect || !inputs || !outputs || frames < 0) return;
  try {
    effect->processReplacing(inputs, outputs, frames);
  } catch (...) {
  }
}

void SetParameterEntry(vst2::AEffect* e, int32_t index, float value) {
  tFpuGuard guard;
  TAudioEffect* effect = TAudioEffect::FromRecord(e);
  if (!effect) return;
  try {
    effect->setParameter(index, value);
  } catch (...) {
  }
}

float GetParameterEntry(vst2::AEffect* e, int32_t index) {
  tFpuGuard guard;
  TAudioEffect* effect = TAudioEffect::FromRecord(e);
  if (!effect) return 0.0f;
  try {
    return effect->getParameter(index);
  } catch (...) {
    return 0.0f;
  }
}

}  // namespace

TAudioEffect::TAudioEffect(vst2::HostCallback audioMaster, int32_t numPrograms, int32_t numParams, float sampleRate)
    : audioMaster_(audioMaster), sampleRate_(sampleRate) {
  // The record has no initialisers of its own. Zeroing it first leaves the flags, the delay, the
  // reserved fields and processDoubleReplacing at zero or null unless they are set later.
  std::memset(&cEffect_, 0, sizeof cEffect_);
  cEffect_.magic = vst2::kEffectMagic;
  cEffect_.dispatcher = DispatcherEntry;
  cEffect_.process = ProcessEntry;
  cEffect_.setParameter = SetParameterEntry;
  cEffect_.getParameter = GetParameterEntry;
  cEffect_.processReplacing = ProcessReplacingEntry;
  cEffect_.numPrograms = numPrograms;
  cEffect_.numParams = numParams;
  // Starting values only: a derived constructor replaces them, as TQuellar does with two inputs
  // and two outputs.
  cEffect_.numInputs = 1;
  cEffect_.numOutputs = 2;
  cEffect_.ioRatio = 1.0f;
  // Stored as a TAudioEffect pointer, the exact type FromRecord casts back to; a derived pointer
  // stored here could differ in address.
  cEffect_.object = this;
  cEffect_.uniqueID = vst2::FourCC("NoEf");
  cEffect_.version = 1;
}

TAudioEffect::~TAudioEffect() {
  delete editor_;
  cEffect_.object = nullptr;
  cEffect_.magic = 0;
}

TAudioEffect* TAudioEffect::FromRecord(vst2::AEffect* e) {
  // object is read only when the magic matches. The null result makes the entries return zero or
  // do nothing.
  if (!e || e->magic != vst2::kEffectMagic) return nullptr;
  return static_cast<TAudioEffect*>(e->object);
}

void TAudioEffect::setEditor(TEffEditor* editor) {
  // Passing the current editor again keeps it alive; passing null deletes it and clears the editor
  // flag.
  if (editor_ && editor_ != editor) delete editor_;
  editor_ = editor;
  SetFlag(vst2::effFlagsHasEditor, editor != nullptr);
}

void TAudioEffect::SetFlag(int32_t flag, bool state) {
  if (state)
    cEffect_.flags |= flag;
  else
    cEffect_.flags &= ~flag;
}

void TAudioEffect::CopyText(const char* scratch, void* ptr) {
  // A text of 30 characters gives n = 24: bytes 0 to 23 are copied and the zero lands at ptr[24],
  // so the host's buffer needs 25 bytes. "Default" takes 8.
  size_t n = strnlen(scratch, kTextLimit);
  std::memcpy(ptr, scratch, n);
  static_cast<char*>(ptr)[n] = 0;
}

intptr_t TAudioEffect::CallHost(int32_t opcode, int32_t index, float opt) {
  // Without a callback the answer is 0, which ioChanged reports as false.
  return audioMaster_ ? audioMaster_(&cEffect_, opcode, index, 0, nullptr, opt) : 0;
}

void TAudioEffect::float2string(float value, char* text, size_t size) { FloatToShortText(value, text, size); }

intptr_t TAudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  // The zero fill matters twice: an operation that writes nothing yields an empty text, and a name
  // copied in from the host is already terminated.
  char scratch[kScratchSize] = {};
  // Text requests: the operation writes into scratch, the host gets a bounded copy.
  auto text = [&](bool written) -> intptr_t {
    if (written) CopyText(scratch, ptr);
    return 0;
  };
  // Identity requests answer 1 when they wrote their text.
  auto identity = [&](bool written) -> intptr_t {
    if (written) CopyText(scratch, ptr);
    return written ? 1 : 0;
  };
  const bool hasPtr = ptr != nullptr;

  switch (opcode) {
    case vst2::effOpen: open(); return 0;
    case vst2::effClose:
      close();
      // close() runs while the derived object is still whole. From here on no member may be
      // touched, so the answer is a constant. The effect must have been created with new.
      delete this;
      return 1;
    case vst2::effSetProgram:
      // The range is checked at full width before narrowing: 4294967296 would become program 0
      // after the cast, but is ignored here.
      if (value >= 0 && value < cEffect_.numPrograms) setProgram(static_cast<int32_t>(value));
      return 0;
    case vst2::effGetProgram: return getProgram();
    case vst2::effSetProgramName:
      if (hasPtr) {
        // Copies at most 24 characters without their terminator; the zeros already in scratch end
        // the name.
        std::memcpy(scratch, ptr, strnlen(static_cast<const char*>(ptr), kTextLimit));
        setProgramName(scratch);
      }
      return 0;
    case vst2::effGetProgramName:
      if (!hasPtr) return 0;
      getProgramName(scratch);
      return text(true);
    case vst2::effGetParamLabel: return hasPtr ? text(getParameterLabel(index, scratch)) : 0;
    case vst2::effGetParamDisplay: return hasPtr ? text(getParameterDisplay(index, scratch)) : 0;
    case vst2::effGetParamName: return hasPtr ? text(getParameterName(index, scratch)) : 0;
    case vst2::effGetVu: return 0;
    case vst2::effSetSampleRate: setSampleRate(opt); return 0;
    case vst2::effSetBlockSize: setBlockSize(static_cast<int32_t>(value)); return 0;
    case vst2::effMainsChanged:
      if (value == 0)
        suspend();
      else
        resume();
      return 0;
    case vst2::effEditGetRect: {
      if (!editor_) return 0;
      vst2::ERect* rect = nullptr;
      const bool ok = editor_->getRect(&rect);
      // Written even when getRect fails, so the host then finds whatever rect holds: null, if the
      // editor left it alone.
      if (hasPtr) *static_cast<vst2::ERect**>(ptr) = rect;
      return ok && rect ? 1 : 0;  // some hosts size the editor window only on a non-zero answer
    }
    case vst2::effEditOpen: return editor_ && editor_->open(ptr) ? 1 : 0;
    case vst2::effEditClose:
      if (editor_) editor_->close();
      return 0;
    case vst2::effEditIdle:
      if (editor_) editor_->idle();
      return 0;
    case vst2::effIdentify: return vst2::FourCC("NvEf");
    case vst2::effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;  // hosts refuse to automate on 0
    case vst2::effGetPlugCategory: return getPlugCategory();
    case vst2::effGetEffectName: return hasPtr ? identity(getEffectName(scratch)) : 0;
    case vst2::effGetVendorString: return hasPtr ? identity(getVendorString(scratch)) : 0;
    case vst2::effGetProductString: return hasPtr ? identity(getProductString(scratch)) : 0;
    case vst2::effGetVstVersion: return vst2::kVstVersion;
    default: return 0;
  }
}

}  // namespace quellar
