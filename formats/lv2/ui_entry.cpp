// The LV2 plug-in's X11 UI: the same editor bridge and faceplate as the VST 2
// editor, embedded in the host's window (ui:parent) and driven by the host's idle
// calls (ui:idleInterface), all on the host's UI thread.
//
// The editor session reads and writes the parameters through tUiParameters, a
// mirror of the stored values: the host's port events (user units) are converted
// into it and shown on the form; what the form writes back at a mouse release
// goes to the host as a port write in user units, inside a ui:touch gesture when
// the host offers one.
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <memory>

#include "core/edit_host.h"
#include "editor/editor_session.h"
#include "formats/lv2/lv2_ports.h"
#include "platform/os/fpu_guard.h"
#include "core/parameter_units.h"

namespace quellar::lv2 {

namespace {

class tUiParameters final : public IQuellarParameters, public IEditHost {
 public:
  tUiParameters(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch)
      : write_(write), controller_(controller), touch_(touch) {}

  tParameterValues ReadParameters() const override { return values_; }

  // A value the user set on the form; the host hears of it through EditValue.
  float WriteParameter(int index, float value) override {
    if (!IsParameter(index)) return 0.0f;
    const float stored = IsSwitch(index) ? (SwitchOn(value) ? 1.0f : 0.0f) : value;
    values_[index] = stored;
    return stored;
  }

  // A user's edit, as one gesture: touch, the port write in user units, release.
  void BeginEdit(int index) override { Touch(index, true); }
  void EditValue(int index, float value) override {
    if (!write_ || !IsParameter(index)) return;
    const float user = UserValueOf(index, value);
    write_(controller_, PortOfParameter(index), sizeof user, 0, &user);
  }
  void EndEdit(int index) override { Touch(index, false); }

  // A value from the host, in user units.
  void Receive(int index, float user) {
    const float value = ValueOfUser(index, user);
    values_[index] = IsSwitch(index) ? (SwitchOn(value) ? 1.0f : 0.0f) : value;
  }

 private:
  void Touch(int index, bool grabbed) {
    if (write_ && touch_ && touch_->touch && IsParameter(index))
      touch_->touch(touch_->handle, PortOfParameter(index), grabbed);
  }

  tParameterValues values_;
  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
  const LV2UI_Touch* touch_;
};

class tUi {
 public:
  tUi(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch)
      : parameters_(write, controller, touch), session_(&parameters_, &parameters_) {}
  ~tUi() { session_.Close(); }
  tUi(const tUi&) = delete;
  tUi& operator=(const tUi&) = delete;

  // Shows the form in `parent`; the window's id, or 0 when it cannot be shown.
  uintptr_t Open(void* parent, int* width, int* height) {
    session_.Size(width, height);
    if (!session_.Open(parent) || !session_.Window()) return 0;
    return session_.Window()->NativeId();
  }

  void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    const int index = ParameterOfPort(port);
    if (index < 0 || format != 0 || size != sizeof(float) || !buffer) return;
    float user;
    std::memcpy(&user, buffer, sizeof user);
    parameters_.Receive(index, user);
    session_.ParameterChanged(index);
  }

  void Idle() { session_.Idle(); }

 private:
  tUiParameters parameters_;
  TEditorSession session_;
};

const void* FindFeature(const LV2_Feature* const* features, const char* uri) {
  if (!features) return nullptr;
  for (const LV2_Feature* const* f = features; *f; ++f)
    if ((*f)->URI && std::strcmp((*f)->URI, uri) == 0) return (*f)->data;
  return nullptr;
}

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
  os::tFpuGuard guard;
  if (!widget || !pluginUri || std::strcmp(pluginUri, kPluginUri) != 0) return nullptr;
  void* parent = const_cast<void*>(FindFeature(features, LV2_UI__parent));
  if (!parent) return nullptr;  // this UI only lives inside the host's window
  try {
    const auto* touch = static_cast<const LV2UI_Touch*>(FindFeature(features, LV2_UI__touch));
    auto ui = std::make_unique<tUi>(write, controller, touch);
    int width = 0, height = 0;
    const uintptr_t window = ui->Open(parent, &width, &height);
    if (!window) return nullptr;
    if (const auto* resize = static_cast<const LV2UI_Resize*>(FindFeature(features, LV2_UI__resize));
        resize && resize->ui_resize)
      resize->ui_resize(resize->handle, width, height);
    *widget = reinterpret_cast<LV2UI_Widget>(window);
    return ui.release();
  } catch (...) {
    return nullptr;
  }
}

void Cleanup(LV2UI_Handle handle) {
  os::tFpuGuard guard;
  try {
    delete static_cast<tUi*>(handle);
  } catch (...) {
  }
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  os::tFpuGuard guard;
  if (!handle) return;
  try {
    static_cast<tUi*>(handle)->PortEvent(port, size, format, buffer);
  } catch (...) {
  }
}

int Idle(LV2UI_Handle handle) {
  os::tFpuGuard guard;
  if (!handle) return 1;
  try {
    static_cast<tUi*>(handle)->Idle();
  } catch (...) {
  }
  return 0;
}

const LV2UI_Idle_Interface kIdle = {Idle};

const void* ExtensionData(const char* uri) {
  if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdle;
  return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, Instantiate, Cleanup, PortEvent, ExtensionData};

}  // namespace

}  // namespace quellar::lv2

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &quellar::lv2::kDescriptor : nullptr;
}
