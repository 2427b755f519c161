// The edit form's element table and the faceplate's composition, as data.
//
// Positions are Left, Top in form pixels at 96 pixels per inch (never scaled);
// sizes Width x Height; colours #RRGGBB. The form builds its live elements from
// these tables, and the picture generator (generators/editor-art) draws the faceplate
// from the same tables, so the two always line up.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/parameter_table.h"

namespace quellar::layout {

constexpr int kFormWidth = 783;
constexpr int kFormHeight = 289;
constexpr std::string_view kFormCaption = "Quellar";
constexpr std::string_view kVersionText = "V2.0";

struct tBox {
  int Left, Top, Width, Height;
};

// ---- knobs ---------------------------------------------------------------------

enum class tKnobBody { Light, Normal, Dark };

constexpr int kKnobWidth = 94;
constexpr int kKnobHeight = 84;
constexpr int kKnobDiameter = 42;
constexpr float kKnobWedge = 0.142857149f;  // the single nearest to 1/7
constexpr int kKnobTextRadius = 33;
constexpr int kKnobTickRadius = 24;
constexpr int kKnobDotRadius = 9;
constexpr uint32_t kKnobColour = 0xFBFBFB;
constexpr uint32_t kKnobHilight = 0xF8F0F8;
constexpr uint32_t kKnobShadow = 0x505050;
constexpr uint32_t kKnobTransColour = 0xFFFFFF;

struct tKnobLayout {
  std::string_view Name;
  int Left, Top;
  int Parameter;
  tKnobBody Body;
  int Ticks;
  float BotLabNudge;
  // Scale captions from minimum to maximum (printed on the faceplate only).
  std::array<std::string_view, 5> Labels;
  int LabelCount;
};

// In the order the form paints them.
inline constexpr std::array<tKnobLayout, 13> kKnobs{{
    {"rkGain", 23, 176, kGain, tKnobBody::Dark, 9, 0.12f, {"-20dB", "0dB", "+20dB"}, 3},
    {"rkBassCutoff", 199, 55, kBassCutoff, tKnobBody::Light, 9, 0.0f, {"50 Hz", "100", "200", "400", "800 Hz"}, 5},
    {"rkTrebleCutoff", 297, 55, kTrebCutoff, tKnobBody::Light, 9, 0.0f, {"2KHz", "4K", "8K", "16K", "Off"}, 5},
    {"rkCentreWidth", 392, 55, kCentreWidth, tKnobBody::Normal, 11, 0.0f, {"0%", "25", "50%"}, 3},
    {"rkCentreProfile", 480, 55, kCentreProfile, tKnobBody::Normal, 11, 0.0f, {"/ \\", "| |", "\\ /"}, 3},
    {"rkPhaseWindow", 573, 55, kPhaseWindow, tKnobBody::Normal, 9, 0.0f, {"  /256", "  /64", "  /16", "  /4", ""}, 5},
    {"rkPhaseProfile", 666, 55, kPhaseProfile, tKnobBody::Dark, 11, 0.0f, {"/ \\", "| |", "\\ /"}, 3},
    {"rkTrackLow", 199, 176, kTrackLow, tKnobBody::Light, 7, 0.0f, {"C2", "C3", "C4", "C5"}, 4},
    {"rkTrackRange", 297, 176, kTrackRange, tKnobBody::Normal, 7, 0.0f, {"1 Oct", "2", "3", "4 Oct"}, 4},
    {"rkNodeWidth", 392, 176, kNodeWidth, tKnobBody::Normal, 11, 0.0f, {"Min", "Max"}, 2},
    {"rkLongNodes", 480, 176, kLongNodes, tKnobBody::Dark, 9, 0.0f, {"0dB", " "}, 2},
    {"rkTrackNode", 573, 176, kTrackNode, tKnobBody::Dark, 9, 0.0f, {"0dB", " "}, 2},
    {"rkShortNode", 666, 176, kShortNode, tKnobBody::Dark, 9, 0.0f, {"0dB", " "}, 2},
}};

// The knobs that EnableCentre and EnableLifter grey out (indices into kKnobs).
inline constexpr std::array<int, 6> kCentreKnobs{1, 2, 3, 4, 5, 6};
inline constexpr std::array<int, 6> kLifterKnobs{7, 8, 9, 10, 11, 12};

// ---- LED buttons ---------------------------------------------------------------

constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 34;

struct tButtonLayout {
  std::string_view Name;
  int Left, Top;
  int Parameter;
};

inline constexpr std::array<tButtonLayout, 4> kButtons{{
    {"rbModeRemove", 46, 80, kIsolate},
    {"rbModeIsolate", 70, 80, kIsolate},
    {"rbEnableCentre", 154, 81, kEnableCentre},
    {"rbEnableLifter", 154, 201, kEnableLifter},
}};

// ---- pictures and texts on the form --------------------------------------------

inline constexpr tBox kModeButtonHole{45, 77, 50, 40};  // picture 76 x 40, unscaled, clipped
inline constexpr tBox kEnableFFTHole{152, 78, 28, 40};
inline constexpr tBox kEnableLifterHole{152, 198, 28, 40};
inline constexpr tBox kRange{223, 171, 145, 17};  // picture 182 x 18, stretched
inline constexpr tBox kLCDRange{225, 173, 141, 13};
constexpr uint32_t kLCDColour = 0x00E000;
// Right-aligned: the boxes end where designed and are wide enough for "V2.0".
inline constexpr tBox kVersionShadow{182, 28, 23, 13};
inline constexpr tBox kVersion{181, 27, 23, 13};
constexpr uint32_t kCaptionShadowColour = 0x505050;
constexpr uint32_t kCaptionColour = 0xFFFFFF;

constexpr int kModeHolePictureWidth = 76;
constexpr int kHoleHeight = 40;
constexpr int kRangePictureWidth = 182;
constexpr int kRangePictureHeight = 18;

// The mode-dependent captions of the three node knobs: 44 x 13 each as designed,
// with a shadow copy one pixel right and down painted first. The centred top
// captions are wider, grown alike on both sides so that their centres stay, to
// hold "Suppress" (47 pixels in the form's font).
constexpr int kNodeCaptionWidth = 44;
constexpr int kNodeTopCaptionWidth = 48;
constexpr int kNodeCaptionHeight = 13;

struct tNodeCaptionLayout {
  std::string_view Name;
  std::string_view ShadowName;
  int Left, Top;
  bool Centred;  // else left-aligned
  bool IsTop;    // the top caption (middle of the scale), else the bottom one
};

inline constexpr std::array<tNodeCaptionLayout, 6> kNodeCaptions{{
    {"labNodeTop1", "labNodeTop1Shad", 505, 179, true, true},
    {"labNodeBot1", "labNodeBot1Shad", 536, 242, false, false},
    {"labNodeTop2", "labNodeTop2Shad", 598, 179, true, true},
    {"labNodeBot2", "labNodeBot2Shad", 631, 242, false, false},
    {"labNodeTop3", "labNodeTop3Shad", 690, 179, true, true},
    {"labNodeBot3", "labNodeBot3Shad", 712, 242, false, false},
}};
constexpr std::string_view kNodeTopRemove = "Suppress";
constexpr std::string_view kNodeTopIsolate = "+10dB";
constexpr std::string_view kNodeBotRemove = "Invert";
constexpr std::string_view kNodeBotIsolate = "+20dB";

// The box a node caption is drawn in (its shadow's is one pixel right and down).
constexpr tBox NodeCaptionBox(const tNodeCaptionLayout& n) {
  const int width = n.IsTop ? kNodeTopCaptionWidth : kNodeCaptionWidth;
  const int left = n.Centred ? n.Left - (width - kNodeCaptionWidth) / 2 : n.Left;
  return {left, n.Top, width, kNodeCaptionHeight};
}

// ---- faceplate composition (drawn into the faceplate picture only) -------------

struct tMetalLayout {
  tBox Box;
  uint32_t Light, MedLight, MedDark, Dark;
  int Shading, Quantise;
};
inline constexpr tMetalLayout kBrushedMetal{{-2, -1, 787, 289}, 0xECDFEC, 0xE3E3E3, 0xDBDBDB, 0xD2D2D2, 4, 10};

struct tPanelLayout {
  std::string_view Name;
  tBox Box;
};
constexpr uint32_t kPanelFill1 = 0x00B300;
constexpr uint32_t kPanelFill2 = 0x006C00;
constexpr uint32_t kPanelBorder1 = 0x808080;
constexpr uint32_t kPanelBorder2 = 0xE0E0E0;
constexpr int kPanelRounding = 10;
constexpr int kPanelTexture = 4;
inline constexpr std::array<tPanelLayout, 4> kPanels{{
    {"panLogo", {24, 5, 736, 43}},
    {"panModeGain", {24, 52, 92, 230}},
    {"panFFT", {120, 52, 640, 109}},
    {"panLifter", {120, 165, 640, 117}},
}};

inline constexpr tBox kLogo{29, 10, 169, 38};  // picture 147 x 37, white transparent
constexpr int kLogoPictureWidth = 147;
constexpr int kLogoPictureHeight = 37;

constexpr int kScrewSize = 12;
inline constexpr std::array<std::array<int, 2>, 4> kScrews{{{2, 6}, {769, 6}, {2, 271}, {769, 271}}};

struct tCaptionLayout {
  std::string_view Text;
  int Left, Top;
  bool Bold;
};
inline constexpr std::array<tCaptionLayout, 20> kStaticCaptions{{
    {"Remove", 30, 120, false},
    {"Isolate", 74, 120, false},
    {"Mode", 54, 140, true},
    {"Gain", 56, 261, true},
    {"FFT Center Chan", 127, 58, true},
    {"Engage", 142, 140, true},
    {"Bass Cutoff", 212, 140, true},
    {"Treble Cutoff", 306, 140, true},
    {"Centre Width", 401, 140, true},
    {"Centre Profile", 488, 140, true},
    {"Phase Window", 577, 140, true},
    {"Phase Profile", 675, 140, true},
    {"Cepstral Lifter", 127, 173, true},
    {"Engage", 142, 260, true},
    {"Track Low", 215, 260, true},
    {"Track Range", 306, 260, true},
    {"Node Width", 405, 260, true},
    {"Long Nodes", 492, 260, true},
    {"Track Node", 586, 260, true},
    {"Short Node", 680, 260, true},
}};
// The Gain caption's shadow is only one pixel lower, not also to the right.
constexpr std::string_view kGainCaption = "Gain";

constexpr std::string_view kCopyrightText = "Copyright \xC2\xA9 2026 Quellar Audio";
inline constexpr tBox kCopyright{570, 12, 179, 13};  // left-aligned
constexpr std::string_view kWebAddressText = "www.quellar.example";
inline constexpr tBox kWebAddress{628, 28, 121, 13};  // right-aligned

// Bevel lines: a dark and a light pixel column along each element's left edge.
inline constexpr std::array<tBox, 2> kBevels{{{17, 0, 9, 291}, {764, 0, 9, 291}}};

// The pi glyphs in front of the Phase Window captions that start with two spaces.
constexpr int kPiWidth = 10;
constexpr int kPiHeight = 9;
struct tPiLayout {
  std::string_view Name;
  tBox Box;
};
inline constexpr std::array<tPiLayout, 5> kPis{{
    {"pi_64", {566, 87, 10, 9}},
    {"pi_16", {606, 61, 9, 9}},
    {"pi_4", {646, 87, 10, 9}},
    {"Pi_256", {575, 124, 10, 9}},
    {"pi", {633, 124, 10, 9}},
}};

}  // namespace quellar::layout
