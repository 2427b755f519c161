// Our declaration of the VST 3 binary interface: only what the plug-in uses,
// written from the format's public documentation. Everything here is fixed by
// the binary interface (slot order of every virtual function, field order and
// size of every record, the 16-byte interface ids); the names are ours.
//
// - Interfaces are C++ classes of pure virtual functions in COM layout: one
//   vtable pointer, the three functions of IUnknownBase first, then each derived
//   interface's functions in declaration order. No virtual destructor (it would
//   take slots). On 32-bit Windows the functions are __stdcall; x86-64 has one
//   convention on each system.
// - Records are laid out with natural alignment on x86-64 (Linux and Windows).
// - Text of the interface: char16_t UTF-16, fixed arrays of 128 (tString128).
// - Interface ids are four 32-bit words; Windows stores the first three as a
//   GUID (little-endian 32, 16, 16 bits), other systems store all bytes in
//   reading order (MakeTuid).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define QUELLAR_VST3_CALL __stdcall
#else
#define QUELLAR_VST3_CALL
#endif

namespace quellar::vst3 {

// --- Basic types -------------------------------------------------------------
using tResult = int32_t;
using tBool = uint8_t;
using tParamId = uint32_t;
using tParamValue = double;  // normalised, 0 ... 1
using tSpeakerArrangement = uint64_t;
using tString128 = char16_t[128];
using tTuid = char[16];
using tIdString = const char*;  // an id passed as a C string: 16 bytes, not terminated

#if defined(_WIN32)
// On Windows the codes are COM HRESULT values, where a failure has the top bit set and so is
// negative as an int32. The other branch uses small numbers, most of them positive. Compare
// results with the named constants: a test such as "result < 0" would catch kInvalidArgument here
// but miss it on Linux, where it is 2.
inline constexpr tResult kResultOk = 0;
inline constexpr tResult kResultFalse = 1;
// The literal does not fit a signed 32-bit integer, so the cast wraps it: 0x80004002 becomes
// -2147467262 with the same bits.
inline constexpr tResult kNoInterface = static_cast<tResult>(0x80004002L);
inline constexpr tResult kInvalidArgument = static_cast<tResult>(0x80070057L);
inline constexpr tResult kNotImplemented = static_cast<tResult>(0x80004001L);
inline constexpr tResult kInternalError = static_cast<tResult>(0x80004005L);
inline constexpr tResult kNotInitialized = static_cast<tResult>(0x8000FFFFL);
#else
// Here kNoInterface is the one negative code and the failures from kInvalidArgument on count up
// from 2, so the order of the list carries no meaning.
inline constexpr tResult kNoInterface = -1;
inline constexpr tResult kResultOk = 0;
inline constexpr tResult kResultFalse = 1;
inline constexpr tResult kInvalidArgument = 2;
inline constexpr tResult kNotImplemented = 3;
inline constexpr tResult kInternalError = 4;
inline constexpr tResult kNotInitialized = 5;
#endif
// "True" is zero, the same value as success. A yes/no answer must be compared with kResultTrue;
// used directly as a condition it would read the wrong way round.
inline constexpr tResult kResultTrue = kResultOk;

// The array is wrapped in a struct because a function cannot return a bare array, and MakeTuid has
// to return one as a constant expression.
struct tUid {
  char bytes[16];
};

constexpr tUid MakeTuid(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // The mask keeps one byte before narrowing to char. Where char is signed, 0xDB is stored as -37,
  // which does no harm as long as both sides of a comparison are char, as in SameUid.
  auto byte = [](uint32_t v, int shift) { return static_cast<char>((v >> shift) & 0xFFu); };
#if defined(_WIN32)
  // Only the first eight bytes differ from the other branch. For a = 0x22888DDB and b = 0x156E45AE
  // they are DB 8D 88 22, then 6E 15 AE 45: one reversed 32-bit field and two reversed 16-bit
  // halves.
  return tUid{{byte(a, 0), byte(a, 8), byte(a, 16), byte(a, 24), byte(b, 16), byte(b, 24), byte(b, 0), byte(b, 8),
               byte(c, 24), byte(c, 16), byte(c, 8), byte(c, 0), byte(d, 24), byte(d, 16), byte(d, 8), byte(d, 0)}};
#else
  // The same two words give 22 88 8D DB 15 6E 45 AE here, exactly as they are written.
  return tUid{{byte(a, 24), byte(a, 16), byte(a, 8), byte(a, 0), byte(b, 24), byte(b, 16), byte(b, 8), byte(b, 0),
               byte(c, 24), byte(c, 16), byte(c, 8), byte(c, 0), byte(d, 24), byte(d, 16), byte(d, 8), byte(d, 0)}};
#endif
}

// a: 16 bytes from the host.
inline bool SameUid(const char* a, const tUid& b) {
  // A null id matches nothing, so a caller can test a host's pointer against several ids without
  // checking it first.
  if (!a) return false;
  // The count is fixed at 16 because an id may contain zero bytes. A string comparison would stop
  // at the first of them, and kIidUnknown begins with eight.
  for (int i = 0; i < 16; ++i)
    if (a[i] != b.bytes[i]) return false;
  return true;
}

// --- Interface ids -----------------------------------------------------------
inline constexpr tUid kIidUnknown = MakeTuid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
// The words are the same on every system, since MakeTuid arranges the bytes. A wrong digit still
// compiles; the only sign is that the interface is never matched when asked for.
inline constexpr tUid kIidPluginBase = MakeTuid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr tUid kIidPluginFactory = MakeTuid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr tUid kIidPluginFactory2 = MakeTuid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr tUid kIidComponent = MakeTuid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline constexpr tUid kIidAudioProcessor = MakeTuid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr tUid kIidEditController = MakeTuid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr tUid kIidBStream = MakeTuid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline constexpr tUid kIidComponentHandler = MakeTuid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline constexpr tUid kIidParameterChanges = MakeTuid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline constexpr tUid kIidParamValueQueue = MakeTuid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
inline constexpr tUid kIidPlugView = MakeTuid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr tUid kIidPlugFrame = MakeTuid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
inline constexpr tUid kIidRunLoop = MakeTuid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
inline constexpr tUid kIidTimerHandler = MakeTuid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

// --- Constants ---------------------------------------------------------------
enum : int32_t { kMediaAudio = 0, kMediaEvent = 1 };
enum : int32_t { kDirectionInput = 0, kDirectionOutput = 1 };
enum : int32_t { kBusMain = 0, kBusAux = 1 };
enum : uint32_t { kBusDefaultActive = 1 };
enum : int32_t { kSample32 = 0, kSample64 = 1 };
enum : int32_t { kProcessRealtime = 0, kProcessPrefetch = 1, kProcessOffline = 2 };
// An arrangement is a set with one bit per speaker, so its channel count is the number of bits
// set. The shift happens in 32 bits before widening, so a speaker at bit 32 or above would need a
// 64-bit literal.
inline constexpr tSpeakerArrangement kSpeakerLeft = 1u << 0;
inline constexpr tSpeakerArrangement kSpeakerRight = 1u << 1;
// 1 | 2 = 3: two bits, two channels.
inline constexpr tSpeakerArrangement kArrangementStereo = kSpeakerLeft | kSpeakerRight;

// The flags are bits to be combined, and the gaps between them belong to the format, so they must
// not be renumbered. The bypass, for example, is reported as 1 | 65536 = 65537.
enum : int32_t {  // ParameterInfo flags
  kParamCanAutomate = 1 << 0,
  kParamIsReadOnly = 1 << 1,
  kParamIsList = 1 << 3,
  kParamIsHidden = 1 << 4,
  kParamIsProgramChange = 1 << 15,
  kParamIsBypass = 1 << 16,
};
// Several reasons can go into one restartComponent call by combining the bits.
enum : int32_t {  // IComponentHandler::restartComponent flags
  kRestartReloadComponent = 1 << 0,
  kRestartIoChanged = 1 << 1,
  kRestartParamValuesChanged = 1 << 2,
  kRestartLatencyChanged = 1 << 3,
};
enum : int32_t { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };
enum : int32_t { kFactoryClassesDiscardable = 1 << 0, kFactoryComponentNonDiscardable = 1 << 3, kFactoryUnicode = 1 << 4 };
// The largest int32, used as a class's cardinality to say that there is no limit on instances.
inline constexpr int32_t kManyInstances = 0x7FFFFFFF;
inline constexpr const char* kAudioEffectClass = "Audio Module Class";
// Unlike a class or interface id, this tIdString is terminated text, and createView compares it
// with strcmp.
inline constexpr const char* kEditorViewType = "editor";
// The window type names tell the view how to read the untyped parent pointer of
// IPlugView::attached.
inline constexpr const char* kPlatformX11 = "X11EmbedWindowID";
inline constexpr const char* kPlatformHwnd = "HWND";

// --- Records -----------------------------------------------------------------
struct tFactoryInfo {
  char vendor[64];
  char url[256];
  char email[128];
  int32_t flags;
};
// 64 + 256 + 128 + 4 = 452. The asserts stop the build when a changed field would make the host
// read the record at wrong offsets.
static_assert(sizeof(tFactoryInfo) == 452);

struct tClassInfo {
  tTuid cid;
  int32_t cardinality;
  char category[32];
  char name[64];
};
// 16 + 4 + 32 + 64 = 116, with no padding.
static_assert(sizeof(tClassInfo) == 116);

// The first four fields repeat tClassInfo in the same order and sizes; the longer record only adds
// to the end.
struct tClassInfo2 {
  tTuid cid;
  int32_t cardinality;
  char category[32];
  char name[64];
  uint32_t classFlags;
  char subCategories[128];
  char vendor[64];
  char version[64];
  char sdkVersion[64];
};
static_assert(sizeof(tClassInfo2) == 440);
// classFlags takes bytes 116 to 119, so the texts start at 120, and 120 + 128 + 3 * 64 gives the
// 440 above.
static_assert(offsetof(tClassInfo2, subCategories) == 120);

struct tBusInfo {
  int32_t mediaType;
  int32_t direction;
  int32_t channelCount;
  tString128 name;
  int32_t busType;
  uint32_t flags;
};
// 3 * 4 + 256 + 2 * 4 = 276; the name is 128 units of two bytes.
static_assert(sizeof(tBusInfo) == 276);

struct tRoutingInfo {
  int32_t mediaType;
  int32_t busIndex;
  int32_t channel;
};

struct tParameterInfo {
  tParamId id;
  tString128 title;
  tString128 shortTitle;
  tString128 units;
  // The number of steps between states, not of states: 0 is continuous and 1 is a two-state
  // switch.
  int32_t stepCount;
  tParamValue defaultNormalizedValue;
  int32_t unitId;
  int32_t flags;
};
static_assert(offsetof(tParameterInfo, stepCount) == 772);
// 4 + 3 * 256 = 772 for the id and texts, and stepCount brings it to 776. That is a multiple of 8,
// so the double follows without padding.
static_assert(offsetof(tParameterInfo, defaultNormalizedValue) == 776);
static_assert(sizeof(tParameterInfo) == 792);

struct tProcessSetup {
  int32_t processMode;
  int32_t symbolicSampleSize;
  int32_t maxSamplesPerBlock;
  double sampleRate;
};
// The three integers end at byte 12, and four bytes of padding align the double at 16.
static_assert(offsetof(tProcessSetup, sampleRate) == 16 && sizeof(tProcessSetup) == 24);

struct tAudioBusBuffers {
  int32_t numChannels;
  uint64_t silenceFlags;
  // One pointer seen two ways. The sample size of the process call says which member is valid; it
  // leads to numChannels channel pointers.
  union {
    float** channelBuffers32;
    double** channelBuffers64;
  };
};
static_assert(offsetof(tAudioBusBuffers, silenceFlags) == 8 && sizeof(tAudioBusBuffers) == 24);

// Only pointers to these types are needed to lay out tProcessData, so declarations are enough
// here.
class IParameterChanges;
class IEventList;
struct tProcessContext;

struct tProcessData {
  int32_t processMode;
  int32_t symbolicSampleSize;
  // A host may pass zero samples just to deliver parameter changes.
  int32_t numSamples;
  int32_t numInputs;
  int32_t numOutputs;
  tAudioBusBuffers* inputs;
  tAudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  tProcessContext* processContext;
};
// Five integers end at 20, padding brings the first pointer to 24, and seven pointers of 8 bytes
// make 80.
static_assert(offsetof(tProcessData, inputs) == 24 && sizeof(tProcessData) == 80);

struct tViewRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// --- Interfaces --------------------------------------------------------------
#define QV3 virtual tResult QUELLAR_VST3_CALL

// These three functions fill slots 0 to 2 of every interface below. Adding, removing or reordering
// a virtual function shifts all later slots, and the host would then call the wrong function.
class IUnknownBase {
 public:
  // By COM rules a successful query hands out a counted reference, which the caller must release.
  QV3 queryInterface(const char* iid, void** object) = 0;
  virtual uint32_t QUELLAR_VST3_CALL addRef() = 0;
  virtual uint32_t QUELLAR_VST3_CALL release() = 0;

 protected:
  // Protected and non-virtual: deleting through an interface pointer does not compile, so an
  // object's life ends through release, and the destructor takes no slot.
  ~IUnknownBase() = default;
};

class IBStream : public IUnknownBase {
 public:
  // A stream may deliver fewer bytes than asked, so a reader has to look at bytesRead as well as
  // the result.
  QV3 read(void* buffer, int32_t bytes, int32_t* bytesRead) = 0;
  QV3 write(void* buffer, int32_t bytes, int32_t* bytesWritten) = 0;
  QV3 seek(int64_t position, int32_t mode, int64_t* result) = 0;
  QV3 tell(int64_t* position) = 0;

 protected:
  ~IBStream() = default;
};

class IPluginFactory : public IUnknownBase {
 public:
  QV3 getFactoryInfo(tFactoryInfo* info) = 0;
  virtual int32_t QUELLAR_VST3_CALL countClasses() = 0;
  QV3 getClassInfo(int32_t index, tClassInfo* info) = 0;
  // Both ids are 16 raw bytes, to be compared with SameUid and never handled as terminated text.
  QV3 createInstance(tIdString cid, tIdString iid, void** object) = 0;

 protected:
  ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
 public:
  // This lands in slot 7, after the three base functions and the four of IPluginFactory, so older
  // callers can use the same table.
  QV3 getClassInfo2(int32_t index, tClassInfo2* info) = 0;

 protected:
  ~IPluginFactory2() = default;
};

class IPluginBase : public IUnknownBase {
 public:
  QV3 initialize(IUnknownBase* context) = 0;
  QV3 terminate() = 0;

 protected:
  ~IPluginBase() = default;
};

class IComponent : public IPluginBase {
 public:
  QV3 getControllerClassId(tTuid classId) = 0;
  QV3 setIoMode(int32_t mode) = 0;
  virtual int32_t QUELLAR_VST3_CALL getBusCount(int32_t type, int32_t direction) = 0;
  QV3 getBusInfo(int32_t type, int32_t direction, int32_t index, tBusInfo& bus) = 0;
  QV3 getRoutingInfo(tRoutingInfo& in, tRoutingInfo& out) = 0;
  QV3 activateBus(int32_t type, int32_t direction, int32_t index, tBool state) = 0;
  QV3 setActive(tBool state) = 0;
  // The slots the format calls setState and getState; named apart here from the
  // controller's slots of the same name, since one object implements both.
  QV3 setComponentStateOf(IBStream* state) = 0;
  QV3 getComponentStateOf(IBStream* state) = 0;

 protected:
  ~IComponent() = default;
};

// This derives from IUnknownBase alone, so in an object that also implements IComponent it has its
// own vtable pointer. The two interface pointers differ in address and must be converted, not
// reinterpreted.
class IAudioProcessor : public IUnknownBase {
 public:
  QV3 setBusArrangements(tSpeakerArrangement* inputs, int32_t numIns, tSpeakerArrangement* outputs,
                         int32_t numOuts) = 0;
  QV3 getBusArrangement(int32_t direction, int32_t index, tSpeakerArrangement& arrangement) = 0;
  QV3 canProcessSampleSize(int32_t symbolicSampleSize) = 0;
  virtual uint32_t QUELLAR_VST3_CALL getLatencySamples() = 0;
  QV3 setupProcessing(tProcessSetup& setup) = 0;
  QV3 setProcessing(tBool state) = 0;
  QV3 process(tProcessData& data) = 0;
  virtual uint32_t QUELLAR_VST3_CALL getTailSamples() = 0;

 protected:
  ~IAudioProcessor() = default;
};

class IParamValueQueue : public IUnknownBase {
 public:
  virtual tParamId QUELLAR_VST3_CALL getParameterId() = 0;
  virtual int32_t QUELLAR_VST3_CALL getPointCount() = 0;
  // The offset counts samples from the start of the current block.
  QV3 getPoint(int32_t index, int32_t& sampleOffset, tParamValue& value) = 0;
  QV3 addPoint(int32_t sampleOffset, tParamValue value, int32_t& index) = 0;

 protected:
  ~IParamValueQueue() = default;
};

// Changes come in two levels: one queue per changed parameter, and inside it the points of that
// parameter in the block.
class IParameterChanges : public IUnknownBase {
 public:
  virtual int32_t QUELLAR_VST3_CALL getParameterCount() = 0;
  virtual IParamValueQueue* QUELLAR_VST3_CALL getParameterData(int32_t index) = 0;
  virtual IParamValueQueue* QUELLAR_VST3_CALL addParameterData(const tParamId& id, int32_t& index) = 0;

 protected:
  ~IParameterChanges() = default;
};

class IComponentHandler : public IUnknownBase {
 public:
  // A gesture is beginEdit, any number of performEdit calls, then endEdit, all with the same id,
  // so the host can record it as one change.
  QV3 beginEdit(tParamId id) = 0;
  QV3 performEdit(tParamId id, tParamValue valueNormalized) = 0;
  QV3 endEdit(tParamId id) = 0;
  QV3 restartComponent(int32_t flags) = 0;

 protected:
  ~IComponentHandler() = default;
};

// Declared early because createView and IPlugFrame name it before its definition.
class IPlugView;

// Both this and IComponent carry their own IPluginBase. One override in TQuellarVst3 fills both,
// but converting the object straight to IUnknownBase is ambiguous and has to go through one chosen
// interface.
class IEditController : public IPluginBase {
 public:
  QV3 setComponentState(IBStream* state) = 0;
  // The slots the format calls setState and getState: the controller's own state.
  QV3 setControllerState(IBStream* state) = 0;
  QV3 getControllerState(IBStream* state) = 0;
  virtual int32_t QUELLAR_VST3_CALL getParameterCount() = 0;
  QV3 getParameterInfo(int32_t index, tParameterInfo& info) = 0;
  // As a parameter, tString128 is just a pointer and sizeof no longer gives the array's size, so
  // the writer must keep to 128 units itself.
  QV3 getParamStringByValue(tParamId id, tParamValue valueNormalized, tString128 text) = 0;
  QV3 getParamValueByString(tParamId id, char16_t* text, tParamValue& valueNormalized) = 0;
  virtual tParamValue QUELLAR_VST3_CALL normalizedParamToPlain(tParamId id, tParamValue valueNormalized) = 0;
  virtual tParamValue QUELLAR_VST3_CALL plainParamToNormalized(tParamId id, tParamValue plainValue) = 0;
  virtual tParamValue QUELLAR_VST3_CALL getParamNormalized(tParamId id) = 0;
  QV3 setParamNormalized(tParamId id, tParamValue value) = 0;
  QV3 setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* QUELLAR_VST3_CALL createView(tIdString name) = 0;

 protected:
  ~IEditController() = default;
};

class IPlugFrame : public IUnknownBase {
 public:
  // The plug-in asks through this; the host answers by calling the view's onSize.
  QV3 resizeView(IPlugView* view, tViewRect* newSize) = 0;

 protected:
  ~IPlugFrame() = default;
};

class IPlugView : public IUnknownBase {
 public:
  // The answer is kResultTrue, which is zero, or kResultFalse.
  QV3 isPlatformTypeSupported(tIdString type) = 0;
  // The parent is a native window handle of the named type, valid until removed is called.
  QV3 attached(void* parent, tIdString type) = 0;
  QV3 removed() = 0;
  QV3 onWheel(float distance) = 0;
  QV3 onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
  QV3 onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
  QV3 getSize(tViewRect* size) = 0;
  QV3 onSize(tViewRect* newSize) = 0;
  QV3 onFocus(tBool state) = 0;
  QV3 setFrame(IPlugFrame* frame) = 0;
  QV3 canResize() = 0;
  QV3 checkSizeConstraint(tViewRect* rect) = 0;

 protected:
  ~IPlugView() = default;
};

// Linux only: the host's event loop, asked of the IPlugFrame.
class ITimerHandler : public IUnknownBase {
 public:
  virtual void QUELLAR_VST3_CALL onTimer() = 0;

 protected:
  ~ITimerHandler() = default;
};

class IEventHandler;

class IRunLoop : public IUnknownBase {
 public:
  QV3 registerEventHandler(IEventHandler* handler, int fd) = 0;
  QV3 unregisterEventHandler(IEventHandler* handler) = 0;
  // The handler must stay alive until it is unregistered with the same pointer.
  QV3 registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
  QV3 unregisterTimer(ITimerHandler* handler) = 0;

 protected:
  ~IRunLoop() = default;
};

#undef QV3

}  // namespace quellar::vst3
