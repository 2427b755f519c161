// The VST 2 binary interface as Linux x86-64 hosts expect it.
// Written from the interface's observable facts: record layout, opcode numbers,
// calling conventions. Only what this plug-in and its tools use is declared.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst2 {

struct AEffect;

using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);
using EntryProc = AEffect* (*)(HostCallback host);

// Four characters as one 32-bit integer, first character in the most significant byte.
constexpr int32_t FourCC(const char (&s)[5]) {
  return static_cast<int32_t>((uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
                              (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3])));
}

constexpr int32_t kEffectMagic = FourCC("VstP");

struct AEffect {
  int32_t magic;                             //   0  "VstP"
  DispatcherProc dispatcher;                 //   8
  ProcessProc process;                       //  16  accumulating
  SetParameterProc setParameter;             //  24
  GetParameterProc getParameter;             //  32
  int32_t numPrograms;                       //  40
  int32_t numParams;                         //  44
  int32_t numInputs;                         //  48
  int32_t numOutputs;                        //  52
  int32_t flags;                             //  56
  intptr_t reserved1;                        //  64
  intptr_t reserved2;                        //  72
  int32_t initialDelay;                      //  80  samples
  int32_t realQualities;                     //  84
  int32_t offQualities;                      //  88
  float ioRatio;                             //  92
  void* object;                              //  96  the plug-in's own pointer
  void* user;                                // 104  the host's
  int32_t uniqueID;                          // 112
  int32_t version;                           // 116
  ProcessProc processReplacing;              // 120
  ProcessDoubleProc processDoubleReplacing;  // 128
  char future[56];                           // 136
};

static_assert(sizeof(void*) == 8, "this layout is the 64-bit one (Linux and Windows alike)");
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, reserved1) == 64);
static_assert(offsetof(AEffect, reserved2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

// Editor rectangle: top, left, bottom, right.
struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};
static_assert(sizeof(ERect) == 8);

// Effect flags.
constexpr int32_t effFlagsHasEditor = 1;
constexpr int32_t effFlagsCanMono = 8;
constexpr int32_t effFlagsCanReplacing = 16;

// Dispatcher opcodes (host -> plug-in), decimal, with what travels in and out.
enum : int32_t {
  effOpen = 0,               // -
  effClose = 1,              // -; the plug-in destroys itself; answers 1
  effSetProgram = 2,         // value: program index
  effGetProgram = 3,         // answer: program index
  effSetProgramName = 4,     // ptr: zero-terminated name (in)
  effGetProgramName = 5,     // ptr: text buffer (out)
  effGetParamLabel = 6,      // index: parameter; ptr: text buffer (out)
  effGetParamDisplay = 7,    // index: parameter; ptr: text buffer (out)
  effGetParamName = 8,       // index: parameter; ptr: text buffer (out)
  effGetVu = 9,              // answer: VU × 32767
  effSetSampleRate = 10,     // opt: sample rate in Hz
  effSetBlockSize = 11,      // value: largest block
  effMainsChanged = 12,      // value: 0 suspend, else resume
  effEditGetRect = 13,       // ptr: ERect** (out, points at the plug-in's rectangle)
  effEditOpen = 14,          // ptr: parent window (X11 Window id, or HWND on Windows); value: host Display* or 0
  effEditClose = 15,         // -
  effEditIdle = 19,          // - ; called from the host's UI thread
  effIdentify = 22,          // answer: "NvEf"
  effCanBeAutomated = 26,    // index: parameter; answer: 1 when automatable
  effGetPlugCategory = 35,   // answer: 1 effect
  effGetEffectName = 45,     // ptr: text buffer (out, 32 characters)
  effGetVendorString = 47,   // ptr: text buffer (out, 64 characters)
  effGetProductString = 48,  // ptr: text buffer (out, 64 characters)
  effGetVstVersion = 58,     // answer: 2400
};

// Host callback opcodes (plug-in -> host).
enum : int32_t {
  audioMasterAutomate = 0,    // index: parameter; opt: its new value (0 ... 1); after the plug-in stored it
  audioMasterVersion = 1,     // answer: the host's VST version, 0 refuses
  audioMasterIOChanged = 13,  // -; re-read the record (numInputs, numOutputs, initialDelay); answer 1 when done
  audioMasterBeginEdit = 43,  // index: parameter; a user's gesture on it starts
  audioMasterEndEdit = 44,    // index: parameter; the gesture ends
};

constexpr int32_t kPlugCategEffect = 1;
constexpr int32_t kVstVersion = 2400;

// Classic text limits (hosts allocate more; these are what they promise to show).
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;

}  // namespace vst2
