// TQuellarVst3 as the edit controller: the parameter list, values and texts
// (vst3_parameters.h), the host's component handler, and the editor's view.
#include <cmath>
#include <cstring>
#include <new>

#include "formats/vst3/plug_view.h"
#include "formats/vst3/quellar_vst3.h"
#include "formats/vst3/vst3_parameters.h"
#include "platform/os/fpu_guard.h"

namespace quellar::vst3 {

int32_t TQuellarVst3::getParameterCount() { return kVst3ParameterCount; }

tResult TQuellarVst3::getParameterInfo(int32_t index, tParameterInfo& info) {
  os::tFpuGuard guard;
  return ParameterInfoOf(index, info) ? kResultOk : kInvalidArgument;
}

tResult TQuellarVst3::getParamStringByValue(tParamId id, tParamValue value, tString128 text) {
  os::tFpuGuard guard;
  const auto index = IndexOfId(id);
  if (!index || !text) return kInvalidArgument;
  try {
    CopyToString128(TextOfValue(*index, value), text);
  } catch (...) {
    return kInternalError;
  }
  return kResultOk;
}

tResult TQuellarVst3::getParamValueByString(tParamId id, char16_t* text, tParamValue& value) {
  os::tFpuGuard guard;
  const auto index = IndexOfId(id);
  if (!index || !text) return kInvalidArgument;
  try {
    const auto parsed = ValueOfText(*index, FromString128(text));
    if (!parsed) return kResultFalse;
    value = *parsed;
  } catch (...) {
    return kInternalError;
  }
  return kResultOk;
}

tParamValue TQuellarVst3::normalizedParamToPlain(tParamId id, tParamValue value) {
  os::tFpuGuard guard;
  const auto index = IndexOfId(id);
  return index ? PlainOf(*index, value) : 0.0;
}

tParamValue TQuellarVst3::plainParamToNormalized(tParamId id, tParamValue plain) {
  os::tFpuGuard guard;
  const auto index = IndexOfId(id);
  return index ? NormalizedOf(*index, plain) : 0.0;
}

tParamValue TQuellarVst3::getParamNormalized(tParamId id) {
  os::tFpuGuard guard;
  const auto index = IndexOfId(id);
  if (!index) return 0.0;
  if (*index == kParameterCount) return bypass_.load() ? 1.0 : 0.0;
  const double v = core_.Parameter(*index);
  // The core keeps values as sent, unclamped; the host's are 0 ... 1.
  return std::isnan(v) ? 0.0 : std::fmin(std::fmax(v, 0.0), 1.0);
}

tResult TQuellarVst3::setParamNormalized(tParamId id, tParamValue value) {
  os::tFpuGuard guard;
  const auto index = IndexOfId(id);
  if (!index || std::isnan(value)) return kInvalidArgument;
  SetValue(*index, static_cast<float>(value));
  return kResultOk;
}

tResult TQuellarVst3::setComponentHandler(IComponentHandler* handler) {
  os::tFpuGuard guard;
  if (handler == handler_) return kResultOk;
  if (handler) handler->addRef();
  if (handler_) handler_->release();
  handler_ = handler;
  return kResultOk;
}

IPlugView* TQuellarVst3::createView(tIdString name) {
  os::tFpuGuard guard;
  // Host quirk: some hosts ask without a name; the editor is the only view there is.
  if (name && std::strcmp(name, kEditorViewType) != 0) return nullptr;
  if (viewOpen_) return nullptr;  // one editor window per instance
  try {
    IPlugView* view = new TPlugView(this);
    viewOpen_ = true;
    return view;
  } catch (...) {
    return nullptr;
  }
}

// The editor's gestures: the value is already stored in the core.
void TQuellarVst3::BeginEdit(int index) {
  if (handler_) handler_->beginEdit(IdOfIndex(index));
}
void TQuellarVst3::EditValue(int index, float value) {
  if (handler_) handler_->performEdit(IdOfIndex(index), value);
}
void TQuellarVst3::EndEdit(int index) {
  if (handler_) handler_->endEdit(IdOfIndex(index));
}

}  // namespace quellar::vst3
