// How an editor tells its host of a user's edit, whatever the plug-in format:
// BeginEdit, then EditValue with each new value (already stored in the plug-in),
// then EndEdit. Each format implements it in its own terms (VST 2: begin edit,
// automate, end edit; LV2: a touch gesture around a port write). Called on the
// host's UI thread.
#pragma once

namespace quellar {

class IEditHost {
 public:
  virtual void BeginEdit(int index) = 0;
  virtual void EditValue(int index, float value) = 0;
  virtual void EndEdit(int index) = 0;

 protected:
  ~IEditHost() = default;
};

}  // namespace quellar
