// What a host sees of the plug-in's identity and its answers to the dispatcher.
#include <dlfcn.h>

#include <cstring>

#include "plugin_fixture.h"

using namespace vst2;

// The four bytes of uniqueID read from the top down as characters: 0x44 'D', 0x75 'u', 0x52 'R',
// 0x6F 'o'.
TEST_F(PluginTest, RecordCarriesTheIdentity) {
  AEffect* e = fx_->Raw();
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->uniqueID, 0x4475526F);
  EXPECT_EQ(qhost::FourCCText(e->uniqueID), "DuRo");
  EXPECT_EQ(e->numPrograms, 1);
  EXPECT_EQ(e->numParams, 16);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->flags, 25);
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->ioRatio, 1.0f);
  EXPECT_EQ(e->initialDelay, 6195);  // the true path delay, L + P - R
  EXPECT_NE(e->process, nullptr);
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_EQ(e->processDoubleReplacing, nullptr);
  EXPECT_EQ(e->user, nullptr);
}

// Indices 15 and 16 sit on either side of the last of the sixteen parameters, and -1 checks the
// lower end.
TEST_F(PluginTest, DispatcherAnswers) {
  struct Case {
    int32_t opcode;
    int32_t index;
    intptr_t expected;
  } cases[] = {
      {effIdentify, 0, FourCC("NvEf")},
      {effGetVstVersion, 0, 2400},
      {effGetPlugCategory, 0, 1},
      {effCanBeAutomated, 0, 1},
      {effCanBeAutomated, 15, 1},
      {effCanBeAutomated, 16, 0},
      {effCanBeAutomated, -1, 0},
      {effGetProgram, 0, 0},
      {effGetVu, 0, 0},
      {effOpen, 0, 0},
      {effEditIdle, 0, 0},
      {effEditClose, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(fx_->Dispatch(c.opcode, c.index), c.expected) << "opcode " << c.opcode;
}

TEST_F(PluginTest, UnknownOpcodesAnswerZeroAndChangeNothing) {
  char buf[64];
  for (int32_t op : {-1, 16, 17, 18, 20, 21, 23, 24, 25, 27, 30, 33, 39, 42, 43, 44, 46, 49, 50,  51,
                     53, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 77, 78, 255, 1000}) {
    // Refilled for each opcode, so that any changed byte, a lone terminator included, is blamed on
    // the right one.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(fx_->Dispatch(op, 3, 7, buf, 1.0f), 0) << "opcode " << op;
    for (char c : buf) ASSERT_EQ(c, 'x') << "opcode " << op << " wrote into the buffer";
  }
  EXPECT_EQ(fx_->GetParameter(1), 0.5f);
  EXPECT_EQ(fx_->ProgramName(), "Default");
}

TEST_F(PluginTest, NamesForTheHost) {
  EXPECT_EQ(fx_->EffectName(), "Quellar");
  EXPECT_EQ(fx_->ProductString(), "Quellar");
  EXPECT_FALSE(fx_->VendorString().empty());
  // The vendor's wording is left open; only its presence and its length are held.
  EXPECT_LE(fx_->VendorString().size(), 24u);
}

TEST_F(PluginTest, EditorRectangleIsTheFormSize) {
  // The plug-in stores the address of its own rectangle here, hence the pointer to a pointer. With
  // top and left at 0, bottom and right are the height and the width.
  ERect* rect = nullptr;
  EXPECT_EQ(fx_->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 289);
  EXPECT_EQ(rect->right, 783);
  EXPECT_EQ(fx_->Dispatch(effEditGetRect, 0, 0, nullptr), 1);  // a null pointer is survived
  EXPECT_EQ(fx_->Dispatch(effEditOpen, 0, 0, nullptr), 0);     // no parent window, no editor
}

TEST_F(PluginTest, ProgramNameKeepsTwentyFourCharacters) {
  EXPECT_EQ(fx_->ProgramName(), "Default");
  // Thirty characters go in and the cut falls after the 24th, 'x'.
  fx_->SetProgramName("abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(fx_->ProgramName(), "abcdefghijklmnopqrstuvwx");
  fx_->SetProgramName("");
  EXPECT_EQ(fx_->ProgramName(), "");
  fx_->Dispatch(effSetProgramName, 0, 0, nullptr);  // null name: nothing happens
  EXPECT_EQ(fx_->ProgramName(), "");
}

// The delay follows the frame layout of the rate; the identity stays.
TEST_F(PluginTest, SampleRateChangesLatencyButNotIdentity) {
  const int32_t id = fx_->Raw()->uniqueID;
  // 48000 shares the layout of 44100. The delay at the highest rates is 24781, one more than four
  // times 6195, so it cannot be had by scaling the base delay. The last case goes back down to
  // show that the delay shrinks again.
  const std::pair<float, int32_t> cases[] = {
      {48000.0f, 6195}, {96000.0f, 12390}, {192000.0f, 24781}, {176400.0f, 24781}, {44100.0f, 6195}};
  for (auto [rate, delay] : cases) {
    fx_->Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    EXPECT_EQ(fx_->InitialDelay(), delay) << rate;
    EXPECT_EQ(fx_->Raw()->uniqueID, id);
    EXPECT_EQ(fx_->NumParams(), 16);
  }
}

// Uses no fixture, because PluginTest would already have created an instance with a working host.
// Both a null callback and one that answers 0 to every opcode must yield no effect.
TEST(PluginEntry, RefusesWithoutAHostThatAnswers) {
  qhost::tPluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Load(QUELLAR_PLUGIN_PATH, &error)) << error;
  EXPECT_EQ(lib.Entry()(nullptr), nullptr);
  auto silent = [](AEffect*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; };
  EXPECT_EQ(lib.Entry()(silent), nullptr);
}

TEST(PluginEntry, BothNamesAreExported) {
  qhost::tPluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Load(QUELLAR_PLUGIN_PATH, &error)) << error;
  EXPECT_EQ(lib.EntryName(), "VSTPluginMain");
  // RTLD_NOLOAD gives a handle only if the library is already in memory, so the lookups below see
  // the copy that lib loaded. It still adds a reference, which the dlclose at the end gives back.
  void* handle = dlopen(QUELLAR_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(dlsym(handle, "main"), nullptr);
  EXPECT_NE(dlsym(handle, "VSTPluginMain"), nullptr);
  // The mangled name of a C++ constructor: internal symbols must stay out of the export table.
  EXPECT_EQ(dlsym(handle, "_ZN7quellar8TQuellarC1EPFlPN4vst27AEffectEiilPvfE"), nullptr);
  dlclose(handle);
}
