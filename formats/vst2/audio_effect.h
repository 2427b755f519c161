// Base class of a VST 2 effect: owns the effect record the host sees, routes the
// host's calls to virtual operations and owns the editor.
//
// Every entry from the host masks floating-point exceptions and flushes denormals
// for the duration of the call (the host's state is restored on return), and no
// exception ever leaves an entry. Texts go through a scratch buffer and reach the
// host bounded to kTextLimit characters plus the terminating zero.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "formats/vst2/vst2_abi.h"

namespace quellar {

class TEffEditor;

class TAudioEffect {
 public:
  static constexpr int kTextLimit = 24;     // characters, without the terminating zero
  static constexpr int kScratchSize = 256;  // what operations may write into
  static constexpr float kDefaultSampleRate = 44100.0f;

  // sampleRate: the rate held until the host sets one (a format whose host gives
  // the rate at creation passes it here).
  TAudioEffect(vst2::HostCallback audioMaster, int32_t numPrograms, int32_t numParams,
               float sampleRate = kDefaultSampleRate);
  virtual ~TAudioEffect();
  TAudioEffect(const TAudioEffect&) = delete;
  TAudioEffect& operator=(const TAudioEffect&) = delete;

  vst2::AEffect* getAeffect() { return &cEffect_; }
  static TAudioEffect* FromRecord(vst2::AEffect* e);

  // Set-up of the record.
  void setNumInputs(int32_t n) { cEffect_.numInputs = n; }
  void setNumOutputs(int32_t n) { cEffect_.numOutputs = n; }
  void setUniqueID(int32_t id) { cEffect_.uniqueID = id; }
  void setInitialDelay(int32_t samples) { cEffect_.initialDelay = samples; }
  void canMono(bool state = true) { SetFlag(vst2::effFlagsCanMono, state); }
  void canProcessReplacing(bool state = true) { SetFlag(vst2::effFlagsCanReplacing, state); }
  // Takes ownership; the editor is freed with the effect.
  void setEditor(TEffEditor* editor);
  TEffEditor* getEditor() const { return editor_; }

  float getSampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
  int32_t getBlockSize() const { return blockSize_; }

  // Life cycle.
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate_.store(rate, std::memory_order_relaxed); }
  virtual void setBlockSize(int32_t size) { blockSize_ = size; }

  // Programs.
  virtual void setProgram(int32_t program) { curProgram_ = program; }
  virtual int32_t getProgram() { return curProgram_; }
  virtual void setProgramName(const char* name) {}
  virtual void getProgramName(char* text) { text[0] = 0; }

  // Parameters. The text operations return false to leave the host's buffer as it was.
  virtual void setParameter(int32_t index, float value) {}
  virtual float getParameter(int32_t index) { return 0.0f; }
  virtual bool getParameterLabel(int32_t index, char* text) { return false; }
  virtual bool getParameterDisplay(int32_t index, char* text) { return false; }
  virtual bool getParameterName(int32_t index, char* text) { return false; }
  virtual bool canParameterBeAutomated(int32_t index) { return false; }

  // Identity texts for the host.
  virtual bool getEffectName(char* text) { return false; }
  virtual bool getVendorString(char* text) { return false; }
  virtual bool getProductString(char* text) { return false; }
  virtual int32_t getPlugCategory() { return 0; }

  // Audio.
  virtual void process(float** inputs, float** outputs, int32_t sampleFrames) {}
  virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {}

  // The dispatcher: routes an opcode to its operation; unknown opcodes answer 0.
  virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

  // The eight-character number text of a float.
  static void float2string(float value, char* text, size_t size);

  // Calls to the host. A user's edit of a parameter in the editor, on the UI
  // thread: beginEdit, then automate for each new value (already stored), then
  // endEdit. ioChanged after the record's delay or channel counts changed.
  void beginEdit(int32_t index) { CallHost(vst2::audioMasterBeginEdit, index, 0.0f); }
  void automate(int32_t index, float value) { CallHost(vst2::audioMasterAutomate, index, value); }
  void endEdit(int32_t index) { CallHost(vst2::audioMasterEndEdit, index, 0.0f); }
  bool ioChanged() { return CallHost(vst2::audioMasterIOChanged, 0, 0.0f) != 0; }

 protected:
  vst2::HostCallback audioMaster_;
  // Set by the dispatcher, read by the audio thread.
  std::atomic<float> sampleRate_;
  int32_t blockSize_ = 1024;
  int32_t curProgram_ = 0;

 private:
  void SetFlag(int32_t flag, bool state);
  intptr_t CallHost(int32_t opcode, int32_t index, float opt);
  static void CopyText(const char* scratch, void* ptr);

  vst2::AEffect cEffect_;
  TEffEditor* editor_ = nullptr;
};

}  // namespace quellar
