// Number and note texts, where the rules are subtle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/float_text.h"
#include "core/parameter_texts.h"

using namespace quellar;

namespace {
// The tests turn floats and frequencies into text and compare whole strings, so digit counts,
// padding and the point where the notation changes all matter. Two small wrappers give the
// buffer-writing float functions a local buffer and return a std::string, while the note and pitch
// functions are called directly. The cases gather at the limits: powers of ten, infinities, NaN
// and halves.
std::string General(float v) {
  char buf[64];
  FloatGeneralText(v, buf, sizeof buf);
  return buf;
}
std::string Short(float v) {
  char buf[64];
  FloatToShortText(v, buf, sizeof buf);
  return buf;
}
}  // namespace

TEST(FloatText, GeneralTextOfFloats) {
  // The digits are those of the float's exact value, to 15 significant places. So 0.6f shows its
  // binary error, and 0.0001f, which lies just below 1e-4, already takes the scientific form.
  const struct {
    float v;
    const char* text;
  } cases[] = {
      {0.5f, "0.5"},
      {100.0f, "100"},
      {0.6f, "0.600000023841858"},
      {0.0001f, "9.99999974737875E-5"},
      {-0.25f, "-0.25"},
      {1e15f, "999999986991104"},          // 15 digits exactly: still fixed
      {1e16f, "1.00000002725642E16"},      // scientific above 1e15, no '+' sign
      {0.00025f, "0.000250000011874363"},  // fixed down to 1e-4, zeros before the digits
      {12800.0f, "12800"},
      {1.0f / 3, "0.333333343267441"},
      {0.0f, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(General(c.v), c.text) << c.v;
}

TEST(FloatText, ShortTextKeepsEightCharacters) {
  // The limit depends on the length of the text, so it differs by sign: 9999999 and -999999 both
  // take seven characters, and one step further out either way gives the "Huge" text. NaN and both
  // infinities give it too.
  const struct {
    float v;
    const char* text;
  } cases[] = {
      {0.0f, "0.000000"},
      {10000000.0f, "  Huge! "},
      {-1000000.0f, "  Huge! "},
      {9999999.0f, "9999999"},
      {-999999.0f, "-999999"},
      {1.0f, "1"},
      {0.25f, "0.25"},
      {0.0001f, "9.999999"},
      {std::numeric_limits<float>::quiet_NaN(), "  Huge! "},
      {-std::numeric_limits<float>::infinity(), "  Huge! "},
      {std::numeric_limits<float>::infinity(), "  Huge! "},
  };
  for (const auto& c : cases) EXPECT_EQ(Short(c.v), c.text) << c.v;
}

TEST(FloatText, NeverWritesPastTheBuffer) {
  char buf[6];
  std::memset(buf, 'x', sizeof buf);
  // The size passed is smaller than the real buffer: three characters and the terminator fill
  // bytes 0 to 3, and the bytes after them must keep their 'x'.
  FloatGeneralText(0.6f, buf, 4);
  EXPECT_STREQ(buf, "0.6");
  EXPECT_EQ(buf[4], 'x');
}

TEST(NoteNames, FoldsOctavesAndRoundsToTheNearestSemitone) {
  // Octave numbers change at C, not at A. 859 Hz is about 0.4 semitones below 880, so it rounds up
  // to A5. Zero, negative and vanishingly small frequencies have no note and read "0".
  const struct {
    float hz;
    const char* name;
  } cases[] = {
      {440.0f, "A4"},   {261.6f, "C4"},    {65.4f, "C2"},    {439.9f, "A4"},  {880.0f, "A5"},
      {859.0f, "A5"},  // just below the next A: named after it
      {466.16f, "Bb4"}, {184.979f, "F#3"}, {622.19f, "Eb5"}, {8371.0f, "C9"}, {0.0f, "0"},
      {1e-10f, "0"},    {-5.0f, "0"},      {27.5f, "A0"},    {1e30f, "Ab95"},
  };
  for (const auto& c : cases) EXPECT_EQ(HzToNoteName(c.hz), c.name) << c.hz;
}

TEST(NoteNames, EndsForInfiniteAndNaNFrequencies) {
  // Halving infinity gives infinity again and NaN fails every ordered comparison, so folding by
  // octaves could not end for either. The largest finite float, about 2 to the 128th, still gets a
  // real name.
  EXPECT_EQ(HzToNoteName(std::numeric_limits<float>::infinity()), "?");
  EXPECT_EQ(HzToNoteName(std::numeric_limits<float>::quiet_NaN()), "?");
  EXPECT_EQ(HzToNoteName(std::numeric_limits<float>::max()), "C124");
}

TEST(PitchTexts, RoundHalvesToEven) {
  // 1.5 and 2.5 both lie halfway, and both go to the even neighbour 2.
  EXPECT_EQ(RoundedText(1.5f), "2");
  EXPECT_EQ(RoundedText(2.5f), "2");
  EXPECT_EQ(RoundedText(184.979f), "185");
  EXPECT_EQ(RoundedText(std::numeric_limits<float>::infinity()), "  Huge! ");
  EXPECT_EQ(PitchText(184.979f), "F#3 (185)");
}
