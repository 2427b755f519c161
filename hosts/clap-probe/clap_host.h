// A small CLAP host for the tests and for clap-probe (built for Linux and for
// Windows): loads a plug-in module, finds clap_entry, creates the plug-in through
// its factory and drives it as a host does. It offers the host extensions the
// plug-in may ask for (params, latency, state, thread-check, timer-support,
// gui, preset-load), each switchable off, counts what the plug-in asks of them,
// and notes every call that comes on a thread the interface forbids.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "formats/clap/clap_abi.h"

namespace qclap {

namespace clap = quellar::clap;

class tClapLibrary {
 public:
  tClapLibrary() = default;
  ~tClapLibrary();
  tClapLibrary(const tClapLibrary&) = delete;
  tClapLibrary& operator=(const tClapLibrary&) = delete;

  // Loads the module and calls the entry's init with its path; false with a reason.
  bool Load(const std::string& path, std::string* error);
  const clap::tPluginEntry* Entry() const { return entry_; }
  const void* Factory(const char* id) const { return entry_ ? entry_->getFactory(id) : nullptr; }

 private:
  void* handle_ = nullptr;
  const clap::tPluginEntry* entry_ = nullptr;
};

// One event the plug-in sent the host.
struct tSentEvent {
  uint16_t type;
  uint32_t time;
  clap::tId paramId;
  double value;  // for values
  friend bool operator==(const tSentEvent&, const tSentEvent&) = default;
};

// A parameter value the host sends, at a sample of a block.
struct tParamChange {
  uint32_t time;
  clap::tId id;
  double value;
};

class tClapHost {
 public:
  tClapHost();
  const clap::tHost* Host() const { return &host_; }

  // Which host extensions are offered (all by default).
  void Offer(const std::string& id, bool offered);
  // The thread the main-thread calls come from: the host's creator, until moved.
  void SetMainThread(std::thread::id id) { mainThread_ = id; }
  void SetAudioThread(std::thread::id id) { audioThread_ = id; }

  // What the plug-in asked for.
  std::atomic<int> rescans{0}, flushRequests{0}, processRequests{0}, callbackRequests{0}, latencyChanges{0},
      dirtyMarks{0}, restartRequests{0};
  std::vector<std::string> presetsLoaded, presetErrors;
  std::map<clap::tId, uint32_t> timers;  // id -> period
  std::vector<std::string> Violations() const;
  // Called at request_callback (on the plug-in's thread), if set.
  std::function<void()> onRequestCallback;

 private:
  static tClapHost& Of(const clap::tHost* h) { return *static_cast<tClapHost*>(h->hostData); }
  void Expect(bool mainThread, const char* what);
  void ExpectNotAudio(const char* what);
  const void* Extension(const char* id) const;

  clap::tHost host_;
  std::map<std::string, bool> offered_;
  std::atomic<std::thread::id> mainThread_;
  std::atomic<std::thread::id> audioThread_{};
  mutable std::mutex lock_;
  std::vector<std::string> violations_;
  clap::tId nextTimer_ = 1;

  static const clap::tHostParams kParams;
  static const clap::tHostLatency kLatency;
  static const clap::tHostState kState;
  static const clap::tHostThreadCheck kThreadCheck;
  static const clap::tHostTimerSupport kTimers;
  static const clap::tHostGui kGui;
  static const clap::tHostPresetLoad kPresetLoad;
};

// One plug-in instance, created and initialised.
class tClapInstance {
 public:
  tClapInstance(const tClapLibrary& library, tClapHost& host, const char* pluginId);
  ~tClapInstance();
  tClapInstance(const tClapInstance&) = delete;
  tClapInstance& operator=(const tClapInstance&) = delete;

  explicit operator bool() const { return plugin_ != nullptr; }
  const clap::tPlugin* Plugin() const { return plugin_; }
  template <typename T>
  const T* Extension(const char* id) const {
    return static_cast<const T*>(plugin_->getExtension(plugin_, id));
  }

  bool Activate(double rate, uint32_t maxFrames);
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();

  // One block: stereo in and out (in may be the same arrays as out), parameter
  // changes in time order; what the plug-in sent is added to `sent`.
  int32_t Process(float* const* in, float* const* out, uint32_t frames, const std::vector<tParamChange>& changes,
                  std::vector<tSentEvent>* sent = nullptr);
  // The parameters' flush, with changes (times ignored).
  void Flush(const std::vector<tParamChange>& changes, std::vector<tSentEvent>* sent);

  // A parameter's value and text through the params extension.
  double Value(clap::tId id) const;
  std::string Text(clap::tId id, double value) const;

  // The state as bytes, and a state loaded from bytes (read in pieces of `piece`).
  std::string SaveState() const;
  bool LoadState(const std::string& bytes, size_t piece = 7) const;

 private:
  tClapHost& host_;
  const clap::tPlugin* plugin_ = nullptr;
  bool active_ = false, processing_ = false;
};

// The presets a preset-discovery provider lists for a plug-in location.
struct tDiscoveredPreset {
  std::string name, loadKey, description, pluginAbi, pluginId;
  uint32_t flags = 0;
};
struct tDiscoveredLocation {
  uint32_t flags, kind;
  std::string name;
  bool hasLocation;
};
struct tDiscovery {
  std::vector<tDiscoveredLocation> locations;
  std::vector<tDiscoveredPreset> presets;
  bool metadataOk = false;
};
// Indexes every provider of the module's preset-discovery factory (by `factoryId`).
bool DiscoverPresets(const tClapLibrary& library, const char* factoryId, tDiscovery* out, std::string* error);

}  // namespace qclap
