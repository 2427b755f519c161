// Base class of a plug-in's editor, driven by the effect's dispatcher on the
// host's UI thread.
#pragma once

#include <atomic>

#include "formats/vst2/vst2_abi.h"

namespace quellar {

class TAudioEffect;

class TEffEditor {
 public:
  explicit TEffEditor(TAudioEffect* effect) : effect_(effect) {}
  virtual ~TEffEditor() = default;
  TEffEditor(const TEffEditor&) = delete;
  TEffEditor& operator=(const TEffEditor&) = delete;

  // Stores in *rect a pointer to a rectangle that lives as long as the editor.
  virtual bool getRect(vst2::ERect** rect) { return false; }
  // parentWindow: the host's native window (an X11 Window id on Linux).
  virtual bool open(void* parentWindow) { return false; }
  virtual void close() {}
  // Runs update() when postUpdate() was called since the last idle.
  virtual void idle();
  virtual void update() {}
  virtual void postUpdate() { updatePending_.store(true, std::memory_order_release); }

  TAudioEffect* effect() const { return effect_; }

 protected:
  TAudioEffect* effect_;

 private:
  std::atomic<bool> updatePending_{false};
};

}  // namespace quellar
