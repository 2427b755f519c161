// The CLAP binary interface, declared in our own names: only what the adapter,
// its tests and the probe use. Every layout follows the published C interface of
// CLAP 1.2 (x86-64: pointers 8 bytes, bool 1 byte, natural alignment); the sizes
// checked at the end catch a member missed or misplaced.
//
// Threads, as the interface states them: [main] calls come on the host's main
// thread, [audio] ones on its audio thread, [any] ones on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quellar::clap {

extern "C" {

// Three 4-byte numbers, 12 bytes in all, so a pointer that follows starts at offset 16 after 4
// bytes of padding.
struct tVersion {
  uint32_t major;
  uint32_t minor;
  uint32_t revision;
};
// The check below looks at the major number alone: 1.0.0 and 1.2.2 pass, 0.26.0 does not.
inline constexpr tVersion kVersion{1, 2, 2};
// A host or plug-in of interface version 1.x speaks with us; 0.x drafts do not.
constexpr bool VersionIsCompatible(const tVersion& v) { return v.major >= 1; }

using tId = uint32_t;
// Stands for "no id", for instance a port without an in-place partner, so no parameter or port may
// use it as its own.
inline constexpr tId kInvalidId = UINT32_MAX;
// Both sizes count the terminating null and are part of the layouts: another value would shift
// every field behind such an array.
inline constexpr std::size_t kNameSize = 256;
inline constexpr std::size_t kPathSize = 1024;

// --- The host ----------------------------------------------------------------
struct tHost {
  tVersion clapVersion;
  void* hostData;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  // Returns the host's table for an extension id, or null if it has none. The caller casts it to
  // the struct belonging to that id, and may ask only from the plug-in's init onwards.
  const void* (*getExtension)(const tHost* host, const char* id);  // [any]
  // Only a request: the host deactivates and reactivates the plug-in later, at a moment of its
  // choosing.
  void (*requestRestart)(const tHost* host);                         // [any]
  void (*requestProcess)(const tHost* host);                         // [any]
  void (*requestCallback)(const tHost* host);                        // [any]: on_main_thread follows
};

// --- Events ------------------------------------------------------------------
inline constexpr uint16_t kCoreEventSpace = 0;
// The numbers are fixed by the interface; those left out belong to event types not declared here,
// so a reader must skip types it does not know.
enum tEventType : uint16_t {
  kEventParamValue = 5,
  kEventParamMod = 6,
  kEventParamGestureBegin = 7,
  kEventParamGestureEnd = 8,
};
enum tEventFlags : uint32_t { kEventIsLive = 1u << 0, kEventDontRecord = 1u << 1 };

// First member of each event struct, so a header pointer may be cast to the full event, but only
// after spaceId and type have both been checked. A time of 64 means the event takes effect at
// sample 64 of the block.
struct tEventHeader {
  uint32_t size;  // of the whole event
  uint32_t time;  // sample offset in the block
  uint16_t spaceId;
  uint16_t type;
  uint32_t flags;
};

struct tEventParamValue {
  tEventHeader header;
  tId paramId;
  // The cookie from the parameter's tParamInfo, handed back to save a lookup. It may be null, so
  // paramId must suffice on its own.
  void* cookie;
  int32_t noteId;  // -1: any
  int16_t portIndex;
  int16_t channel;
  int16_t key;
  // In the parameter's own range, minValue to maxValue, not scaled to 0 .. 1.
  double value;
};

// Begin and end share this struct and differ only in header.type. Between the two, the host treats
// the value changes as one user action.
struct tEventParamGesture {
  tEventHeader header;
  tId paramId;
};

// Belongs to the caller and is valid only during the call it is passed to. Indices run from 0 to
// size() - 1, with events ordered by time.
struct tInputEvents {
  void* ctx;
  uint32_t (*size)(const tInputEvents* list);
  const tEventHeader* (*get)(const tInputEvents* list, uint32_t index);
};

struct tOutputEvents {
  void* ctx;
  // Takes a copy, so the event may live on the caller's stack. False means that it was not queued.
  bool (*tryPush)(const tOutputEvents* list, const tEventHeader* event);
};

// --- Processing --------------------------------------------------------------
struct tAudioBuffer {
  // One pointer per channel: data32[1][5] is sample 5 of the second channel. Normally just one of
  // data32 and data64 is set.
  float** data32;
  double** data64;
  uint32_t channelCount;
  uint32_t latency;
  // Bit c says that channel c holds one value for the whole block; 3 marks both channels of a
  // stereo buffer. It is a hint, and the samples must be filled in all the same.
  uint64_t constantMask;
};

// The functions exchange this as a plain int32_t, so the fixed underlying type keeps both sides at
// 4 bytes.
enum tProcessStatus : int32_t {
  kProcessError = 0,
  kProcessContinue = 1,
  kProcessContinueIfNotQuiet = 2,
  kProcessTail = 3,
  kProcessSleep = 4,
};

// Everything reachable from here is lent for one process call; no pointer may be kept after it
// returns.
struct tProcess {
  // A running sample count, or -1 if the host has none.
  int64_t steadyTime;
  // Lies within the minFrames and maxFrames given to activate, so buffers sized there for
  // maxFrames suffice.
  uint32_t framesCount;
  const void* transport;  // not read
  const tAudioBuffer* audioInputs;
  // Not const, as the plug-in writes through it. With in-place processing an output channel may be
  // the very memory of an input channel, so a sample must be read before it is overwritten.
  tAudioBuffer* audioOutputs;
  uint32_t audioInputsCount;
  uint32_t audioOutputsCount;
  const tInputEvents* inEvents;
  const tOutputEvents* outEvents;
};

// --- The plug-in ---------------------------------------------------------------
struct tPluginDescriptor {
  tVersion clapVersion;
  // Hosts store this id in their projects to find the plug-in again; changing it orphans those
  // projects.
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manualUrl;
  const char* supportUrl;
  const char* version;
  const char* description;
  const char* const* features;  // null-terminated
};

// One per instance. The functions are plain C pointers without state, so pluginData carries the
// instance. The order of calls is init, activate, startProcessing, process, stopProcessing,
// deactivate, destroy, where the steps between init and destroy may repeat.
struct tPlugin {
  const tPluginDescriptor* desc;
  void* pluginData;
  // After false the host still calls destroy, so a failed init must leave something that can be
  // destroyed.
  bool (*init)(const tPlugin* plugin);                                                          // [main]
  void (*destroy)(const tPlugin* plugin);                                                       // [main]
  // The rate and block limits hold until deactivate, which makes this the place to allocate what
  // process needs.
  bool (*activate)(const tPlugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames);  // [main]
  void (*deactivate)(const tPlugin* plugin);                                                    // [main]
  bool (*startProcessing)(const tPlugin* plugin);                                               // [audio]
  void (*stopProcessing)(const tPlugin* plugin);                                                // [audio]
  void (*reset)(const tPlugin* plugin);                                                         // [audio]
  int32_t (*process)(const tPlugin* plugin, const tProcess* process);                           // [audio]
  // The host keeps the returned table, so it must live at least as long as the plug-in.
  const void* (*getExtension)(const tPlugin* plugin, const char* id);                           // [any]
  void (*onMainThread)(const tPlugin* plugin);                                                  // [main]
};

inline constexpr char kPluginFactoryId[] = "clap.plugin-factory";
struct tPluginFactory {
  uint32_t (*getPluginCount)(const tPluginFactory* factory);
  const tPluginDescriptor* (*getPluginDescriptor)(const tPluginFactory* factory, uint32_t index);
  // Null for an unknown id. The host's functions must not be called yet at this point; that has to
  // wait for the plug-in's init.
  const tPlugin* (*createPlugin)(const tPluginFactory* factory, const tHost* host, const char* pluginId);
};

// What a plug-in library exports. The host calls init first, then getFactory, whose result it
// casts according to the id it asked for.
struct tPluginEntry {
  tVersion clapVersion;
  bool (*init)(const char* pluginPath);
  void (*deinit)();
  const void* (*getFactory)(const char* factoryId);
};

// --- Extensions ------------------------------------------------------------------
inline constexpr char kExtAudioPorts[] = "clap.audio-ports";
inline constexpr char kPortStereo[] = "stereo";
enum tAudioPortFlags : uint32_t { kAudioPortIsMain = 1u << 0 };
// The caller owns the struct and get fills it, so the name is copied into the array while portType
// stays a pointer to a string that must live on.
struct tAudioPortInfo {
  tId id;
  char name[kNameSize];
  uint32_t flags;
  uint32_t channelCount;
  const char* portType;
  // The id of the port in the other direction that may share this port's buffer, or kInvalidId.
  tId inPlacePair;
};
struct tPluginAudioPorts {
  uint32_t (*count)(const tPlugin* plugin, bool isInput);                                  // [main]
  bool (*get)(const tPlugin* plugin, uint32_t index, bool isInput, tAudioPortInfo* info);  // [main]
};

inline constexpr char kExtParams[] = "clap.params";
// Bits combine, and an enum parameter is stepped too: an automatable one has 65536 + 32 + 1 =
// 65569.
enum tParamFlags : uint32_t {
  kParamIsStepped = 1u << 0,
  kParamIsAutomatable = 1u << 5,
  kParamIsEnum = 1u << 16,
};
enum tParamRescanFlags : uint32_t { kParamRescanValues = 1u << 0, kParamRescanText = 1u << 1 };
struct tParamInfo {
  // Projects and automation refer to the id, so it must stay the same even if the parameter's
  // index changes.
  tId id;
  uint32_t flags;
  void* cookie;
  char name[kNameSize];
  char module[kPathSize];
  double minValue;
  double maxValue;
  double defaultValue;
};
// Two ways of addressing meet here: getInfo takes an index below count, the other calls the id
// that getInfo reported.
struct tPluginParams {
  uint32_t (*count)(const tPlugin* plugin);                                      // [main]
  bool (*getInfo)(const tPlugin* plugin, uint32_t index, tParamInfo* info);      // [main]
  // Runs on the main thread while process may be changing the value on the audio thread, so the
  // two must share it without a data race.
  bool (*getValue)(const tPlugin* plugin, tId id, double* value);                // [main]
  // capacity includes the terminating null: 8 leaves room for 7 characters.
  bool (*valueToText)(const tPlugin* plugin, tId id, double value, char* text, uint32_t capacity);  // [main]
  bool (*textToValue)(const tPlugin* plugin, tId id, const char* text, double* value);             // [main]
  // [active, not processing: audio] [inactive: main]
  void (*flush)(const tPlugin* plugin, const tInputEvents* in, const tOutputEvents* out);
};
struct tHostParams {
  void (*rescan)(const tHost* host, uint32_t flags);               // [main]
  void (*clear)(const tHost* host, tId id, uint32_t flags);        // [main]
  // For changes made while no processing runs: the host answers with flush, or with process if it
  // is processing after all.
  void (*requestFlush)(const tHost* host);                         // [any, not audio]
};

inline constexpr char kExtLatency[] = "clap.latency";
// Counted in samples. Hosts align tracks by it, so it may not change while the plug-in stays
// active.
struct tPluginLatency {
  uint32_t (*get)(const tPlugin* plugin);  // [main]
};
struct tHostLatency {
  // Belongs inside activate; an active plug-in asks for a restart first.
  void (*changed)(const tHost* host);  // [main]
};

inline constexpr char kExtState[] = "clap.state";
struct tInputStream {
  void* ctx;
  // May deliver less than asked for, so readers loop: 1000 bytes can arrive as 600 and then 400.
  int64_t (*read)(const tInputStream* stream, void* buffer, uint64_t size);  // bytes read, 0 at the end, < 0 error
};
struct tOutputStream {
  void* ctx;
  // May take only part of the data; the caller goes on from the first byte not written.
  int64_t (*write)(const tOutputStream* stream, const void* buffer, uint64_t size);  // bytes written, < 0 error
};
struct tPluginState {
  bool (*save)(const tPlugin* plugin, const tOutputStream* stream);  // [main]
  bool (*load)(const tPlugin* plugin, const tInputStream* stream);   // [main]
};
struct tHostState {
  // For changes the host cannot see for itself; a changed parameter value already implies it.
  void (*markDirty)(const tHost* host);  // [main]
};

inline constexpr char kExtRender[] = "clap.render";
enum tRenderMode : int32_t { kRenderRealtime = 0, kRenderOffline = 1 };
struct tPluginRender {
  bool (*hasHardRealtimeRequirement)(const tPlugin* plugin);  // [main]
  bool (*set)(const tPlugin* plugin, int32_t mode);           // [main]
};

inline constexpr char kExtGui[] = "clap.gui";
inline constexpr char kWindowApiX11[] = "x11";
inline constexpr char kWindowApiWin32[] = "win32";
// api tells which union member is valid: x11 is a window number, win32 a handle. On Windows
// unsigned long has only 4 bytes, but the pointers keep the union at 8.
struct tWindow {
  const char* api;
  union {
    unsigned long x11;
    void* win32;
    void* ptr;
  };
};
struct tGuiResizeHints {
  bool canResizeHorizontally;
  bool canResizeVertically;
  bool preserveAspectRatio;
  // The ratio counts only if preserveAspectRatio is set.
  uint32_t aspectRatioWidth;
  uint32_t aspectRatioHeight;
};
// Called through their position in the table, so the members' order is as binding as their types.
// A window is made with create, attached with setParent and then shown.
struct tPluginGui {  // every call [main]
  bool (*isApiSupported)(const tPlugin* plugin, const char* api, bool isFloating);
  bool (*getPreferredApi)(const tPlugin* plugin, const char** api, bool* isFloating);
  bool (*create)(const tPlugin* plugin, const char* api, bool isFloating);
  void (*destroy)(const tPlugin* plugin);
  bool (*setScale)(const tPlugin* plugin, double scale);
  bool (*getSize)(const tPlugin* plugin, uint32_t* width, uint32_t* height);
  bool (*canResize)(const tPlugin* plugin);
  bool (*getResizeHints)(const tPlugin* plugin, tGuiResizeHints* hints);
  // Takes a proposed size and overwrites it with the nearest one the editor can have, without
  // resizing anything.
  bool (*adjustSize)(const tPlugin* plugin, uint32_t* width, uint32_t* height);
  bool (*setSize)(const tPlugin* plugin, uint32_t width, uint32_t height);
  bool (*setParent)(const tPlugin* plugin, const tWindow* window);
  bool (*setTransient)(const tPlugin* plugin, const tWindow* window);
  void (*suggestTitle)(const tPlugin* plugin, const char* title);
  bool (*show)(const tPlugin* plugin);
  bool (*hide)(const tPlugin* plugin);
};
struct tHostGui {
  void (*resizeHintsChanged)(const tHost* host);
  // After true the host need not call setSize as well.
  bool (*requestResize)(const tHost* host, uint32_t width, uint32_t height);
  bool (*requestShow)(const tHost* host);
  bool (*requestHide)(const tHost* host);
  // If wasDestroyed is true, the host follows with the plug-in's destroy, so clean-up belongs
  // there.
  void (*closed)(const tHost* host, bool wasDestroyed);
};

inline constexpr char kExtTimerSupport[] = "clap.timer-support";
struct tPluginTimerSupport {
  void (*onTimer)(const tPlugin* plugin, tId timerId);  // [main]
};
struct tHostTimerSupport {
  // Writes the id that onTimer later receives. The host may lengthen a period it finds too short.
  bool (*registerTimer)(const tHost* host, uint32_t periodMs, tId* timerId);  // [main]
  bool (*unregisterTimer)(const tHost* host, tId timerId);                    // [main]
};

inline constexpr char kExtPosixFdSupport[] = "clap.posix-fd-support";
// Used both ways: in registerFd as the events wanted, in onFd as those that occurred, possibly
// several at once.
enum tPosixFdFlags : uint32_t { kFdRead = 1u << 0, kFdWrite = 1u << 1, kFdError = 1u << 2 };
struct tPluginPosixFdSupport {
  void (*onFd)(const tPlugin* plugin, int fd, uint32_t flags);  // [main]
};
struct tHostPosixFdSupport {
  bool (*registerFd)(const tHost* host, int fd, uint32_t flags);  // [main]
  bool (*modifyFd)(const tHost* host, int fd, uint32_t flags);    // [main]
  bool (*unregisterFd)(const tHost* host, int fd);                // [main]
};

inline constexpr char kExtThreadCheck[] = "clap.thread-check";
struct tHostThreadCheck {
  bool (*isMainThread)(const tHost* host);   // [any]
  bool (*isAudioThread)(const tHost* host);  // [any]
};

// Presets: the host indexes them through the preset-discovery factory and loads
// one by location and key. The draft ids name the same interface.
inline constexpr char kExtPresetLoad[] = "clap.preset-load/2";
inline constexpr char kExtPresetLoadDraft[] = "clap.preset-load.draft/2";
// Decides how location is read: a file path, or null for presets inside the plug-in itself.
enum tPresetLocationKind : uint32_t { kPresetLocationFile = 0, kPresetLocationPlugin = 1 };
struct tPluginPresetLoad {
  // loadKey picks one preset where a location holds several.
  bool (*fromLocation)(const tPlugin* plugin, uint32_t locationKind, const char* location, const char* loadKey);  // [main]
};
struct tHostPresetLoad {
  // osError is the system's own error number, or 0 if none applies.
  void (*onError)(const tHost* host, uint32_t locationKind, const char* location, const char* loadKey, int32_t osError,
                  const char* message);                                                            // [main]
  void (*loaded)(const tHost* host, uint32_t locationKind, const char* location, const char* loadKey);  // [main]
};

inline constexpr char kPresetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
inline constexpr char kPresetDiscoveryFactoryIdDraft[] = "clap.preset-discovery-factory/draft-2";
enum tPresetFlags : uint32_t {
  kPresetIsFactoryContent = 1u << 0,
  kPresetIsUserContent = 1u << 1,
  kPresetIsDemoContent = 1u << 2,
  kPresetIsFavorite = 1u << 3,
};
struct tUniversalPluginId {
  const char* abi;  // "clap"
  const char* id;
};
using tTimestamp = uint64_t;
// Filled by a provider during getMetadata. beginPreset opens a preset and the calls after it
// describe that one, until the next beginPreset. If it returns false, the provider must stop
// calling.
struct tPresetMetadataReceiver {
  void* receiverData;
  void (*onError)(const tPresetMetadataReceiver* receiver, int32_t osError, const char* message);
  bool (*beginPreset)(const tPresetMetadataReceiver* receiver, const char* name, const char* loadKey);
  void (*addPluginId)(const tPresetMetadataReceiver* receiver, const tUniversalPluginId* pluginId);
  void (*setSoundpackId)(const tPresetMetadataReceiver* receiver, const char* soundpackId);
  // A preset without this call takes the flags of its location.
  void (*setFlags)(const tPresetMetadataReceiver* receiver, uint32_t flags);
  void (*addCreator)(const tPresetMetadataReceiver* receiver, const char* creator);
  void (*setDescription)(const tPresetMetadataReceiver* receiver, const char* description);
  // Seconds since the Unix epoch, with 0 for unknown.
  void (*setTimestamps)(const tPresetMetadataReceiver* receiver, tTimestamp created, tTimestamp modified);
  void (*addFeature)(const tPresetMetadataReceiver* receiver, const char* feature);
  void (*addExtraInfo)(const tPresetMetadataReceiver* receiver, const char* key, const char* value);
};
struct tPresetFiletype {
  const char* name;
  const char* description;
  // Without the dot; null or empty matches every file.
  const char* fileExtension;
};
struct tPresetLocation {
  uint32_t flags;
  const char* name;
  uint32_t kind;
  const char* location;  // null for kPresetLocationPlugin
};
struct tPresetProviderDescriptor {
  tVersion clapVersion;
  const char* id;
  const char* name;
  const char* vendor;
};
// The counterpart of the indexer: init declares file types and locations there, then the host
// calls getMetadata for what it finds at them.
struct tPresetProvider {
  const tPresetProviderDescriptor* desc;
  void* providerData;
  bool (*init)(const tPresetProvider* provider);
  void (*destroy)(const tPresetProvider* provider);
  bool (*getMetadata)(const tPresetProvider* provider, uint32_t locationKind, const char* location,
                      const tPresetMetadataReceiver* receiver);
  const void* (*getExtension)(const tPresetProvider* provider, const char* id);
};
struct tPresetIndexer {
  tVersion clapVersion;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  void* indexerData;
  bool (*declareFiletype)(const tPresetIndexer* indexer, const tPresetFiletype* filetype);
  bool (*declareLocation)(const tPresetIndexer* indexer, const tPresetLocation* location);
  // The struct is not declared here, hence the untyped pointer, which has the same width.
  bool (*declareSoundpack)(const tPresetIndexer* indexer, const void* soundpack);
  const void* (*getExtension)(const tPresetIndexer* indexer, const char* id);
};
struct tPresetDiscoveryFactory {  // every call [any]
  uint32_t (*count)(const tPresetDiscoveryFactory* factory);
  const tPresetProviderDescriptor* (*getDescriptor)(const tPresetDiscoveryFactory* factory, uint32_t index);
  // The host ends the provider's life through the provider's own destroy.
  const tPresetProvider* (*create)(const tPresetDiscoveryFactory* factory, const tPresetIndexer* indexer,
                                   const char* providerId);
};

}  // extern "C"

// The layouts of the interface's x86-64 declarations.
static_assert(sizeof(void*) == 8, "the layouts below are those of 64-bit systems");
static_assert(sizeof(tVersion) == 12);
// 12 bytes of version, 4 of padding, then three pointers: 16 + 24 = 40.
static_assert(sizeof(tPluginEntry) == 40 && offsetof(tPluginEntry, init) == 16);
static_assert(sizeof(tHost) == 88 && offsetof(tHost, getExtension) == 56);
static_assert(sizeof(tPluginDescriptor) == 88 && offsetof(tPluginDescriptor, features) == 80);
static_assert(sizeof(tPlugin) == 96 && offsetof(tPlugin, process) == 72);
static_assert(sizeof(tPluginFactory) == 24);
static_assert(sizeof(tEventHeader) == 16);
// paramId ends at 20, so the cookie is padded to 24; key ends at 42, so the double is padded to
// 48.
static_assert(sizeof(tEventParamValue) == 56 && offsetof(tEventParamValue, cookie) == 24 &&
              offsetof(tEventParamValue, noteId) == 32 && offsetof(tEventParamValue, value) == 48);
static_assert(sizeof(tEventParamGesture) == 20);
static_assert(sizeof(tAudioBuffer) == 32);
// framesCount ends at 12, which leaves 4 bytes of padding before transport.
static_assert(sizeof(tProcess) == 64 && offsetof(tProcess, transport) == 16 && offsetof(tProcess, audioInputsCount) == 40 &&
              offsetof(tProcess, inEvents) == 48);
// 4 + 256 puts flags at 260; channelCount ends at 268, so the pointer moves to 272. The last id
// ends at 284, rounded up to 288.
static_assert(sizeof(tAudioPortInfo) == 288 && offsetof(tAudioPortInfo, flags) == 260 &&
              offsetof(tAudioPortInfo, portType) == 272 && offsetof(tAudioPortInfo, inPlacePair) == 280);
// 16 + 256 + 1024 = 1296, followed by three doubles.
static_assert(sizeof(tParamInfo) == 1320 && offsetof(tParamInfo, name) == 16 && offsetof(tParamInfo, minValue) == 1296);
static_assert(sizeof(tWindow) == 16);
static_assert(sizeof(tGuiResizeHints) == 12);
// Counts the 15 functions, but cannot notice two of them swapped.
static_assert(sizeof(tPluginGui) == 15 * 8);
static_assert(sizeof(tPresetLocation) == 32 && offsetof(tPresetLocation, kind) == 16);
static_assert(sizeof(tPresetProviderDescriptor) == 40);
static_assert(sizeof(tPresetProvider) == 48);
static_assert(sizeof(tPresetIndexer) == 88 && offsetof(tPresetIndexer, indexerData) == 48);
// One data pointer and ten functions: 11 * 8.
static_assert(sizeof(tPresetMetadataReceiver) == 88);

}  // namespace quellar::clap
