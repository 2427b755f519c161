// The LED button: press and release sequences, notices and the face by state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/controls/rubber_led_button.h"
#include "platform/ui/surface.h"
#include "support/test_pictures.h"

namespace quellar {
namespace {

using State = TRubberLEDButtonState;
// Differs from every face colour, so Shown() can tell a button that drew nothing from one that
// drew a face.
constexpr ui::TColour kBack = 0x303030;
// One flat colour per face picture: UpOff, DownOff, UpOn, DownOn, DisabledOff, DisabledOn.
constexpr ui::TColour kFace[6] = {0x000011, 0x000022, 0x000033, 0x000044, 0x000055, 0x000066};

// The button keeps pointers to the face images and has the surface as its parent, so it is
// declared after both and destroyed before them.
struct ButtonFixture : ::testing::Test {
  ButtonFixture() : surface(40, 50) {
    surface.SetColour(kBack);
    for (int i = 0; i < 6; ++i) face[i].SetPicture(test::Solid(24, 34, kFace[i]));
    button.SetParent(&surface);
    button.SetBounds(5, 5, 24, 34);
    button.SetUpOff(&face[0]);
    button.SetDownOff(&face[1]);
    button.SetUpOn(&face[2]);
    button.SetDownOn(&face[3]);
    button.SetDisabledOff(&face[4]);
    button.SetDisabledOn(&face[5]);
    // Both handlers log the face on screen at the moment of the notice, so the log shows whether a
    // notice came before or after the repaint, not just that it came.
    button.OnLEDChange = [this](ui::TObject*) { log.push_back("led " + std::to_string(Shown())); };
    button.OnChange = [this](ui::TObject*) { log.push_back("change " + std::to_string(Shown())); };
    surface.PaintDirty();
  }
  // Index of the face on screen, -1 for the background.
  int Shown() const {
    // The point lies inside the button's bounds (5 to 28 across, 5 to 38 down) and is the one
    // Press and Release use. It reads what was last painted and does not paint by itself.
    const ui::TColour c = surface.Framebuffer().Pixel(15, 20);
    for (int i = 0; i < 6; ++i)
      if (c == kFace[i]) return i;
    return -1;
  }
  void Press() { surface.MouseDown(ui::TMouseButton::Left, ui::ssLeft, 15, 20); }
  void Release() { surface.MouseUp(ui::TMouseButton::Left, 0, 15, 20); }

  ui::TSurface surface;
  ui::TImage face[6];
  TRubberLEDButton button;
  std::vector<std::string> log;
};

// Quick change is on without being set. From UpOff, the press sends "led 0" while the old face
// still shows, then paints DownOn; the release paints UpOn and sends "change 2".
TEST_F(ButtonFixture, QuickChangeTogglesOnThePress) {
  ASSERT_EQ(Shown(), 0);
  Press();
  EXPECT_EQ(button.ButtonState(), State::rlbDownOn);
  EXPECT_TRUE(button.LEDOn());
  EXPECT_EQ(Shown(), 3) << "the pressed-lit face at once";
  Release();
  EXPECT_EQ(button.ButtonState(), State::rlbUpOn);
  // The LED notice comes before the new face; OnChange after it.
  EXPECT_EQ(log, (std::vector<std::string>{"led 0", "change 2"}));
  log.clear();
  Press();
  Release();
  EXPECT_EQ(button.ButtonState(), State::rlbUpOff);
  EXPECT_EQ(log, (std::vector<std::string>{"led 2", "change 0"}));
}

// The press changes only the face, to DownOff, and sends nothing. Both notices come at the
// release: "led 1" with the pressed face still showing, "change 2" once UpOn is painted.
TEST_F(ButtonFixture, WithoutQuickChangeTheReleaseToggles) {
  button.SetQuickChange(false);
  Press();
  EXPECT_EQ(Shown(), 1) << "pressed face with the old LED";
  EXPECT_TRUE(log.empty());
  Release();
  EXPECT_EQ(log, (std::vector<std::string>{"led 1", "change 2"}));
  EXPECT_EQ(button.ButtonState(), State::rlbUpOn);
}

// The release works from the state it finds, not from one remembered at the press: after UpOff is
// set in between, it neither lights the LED again nor toggles it.
TEST_F(ButtonFixture, StateSetBetweenPressAndReleaseDecidesTheRelease) {
  Press();  // LED lit
  button.SetButtonState(State::rlbUpOff);
  EXPECT_FALSE(button.LEDOn());
  EXPECT_EQ(Shown(), 0) << "setting the state paints at once";
  Release();
  EXPECT_EQ(button.ButtonState(), State::rlbUpOff);
  EXPECT_EQ(Shown(), 0);
}

TEST_F(ButtonFixture, FaceByStateEnabledAndDisabledPictures) {
  struct Case {
    State state;
    bool enabled, disabledAssigned;
    int face;
  };
  // The disabled pictures replace only the two up faces. A disabled button in a down state keeps
  // its pressed face (1 or 3), and without disabled pictures the up states fall back to their
  // enabled faces (0 and 2).
  const Case cases[] = {
      {State::rlbUpOff, true, true, 0},  {State::rlbDownOff, true, true, 1}, {State::rlbUpOn, true, true, 2},
      {State::rlbDownOn, true, true, 3}, {State::rlbUpOff, false, true, 4},  {State::rlbDownOff, false, true, 1},
      {State::rlbUpOn, false, true, 5},  {State::rlbDownOn, false, true, 3}, {State::rlbUpOff, false, false, 0},
      {State::rlbUpOn, false, false, 2},
  };
  for (const Case& k : cases) {
    button.SetDisabledOff(k.disabledAssigned ? &face[4] : nullptr);
    button.SetDisabledOn(k.disabledAssigned ? &face[5] : nullptr);
    button.SetEnabled(k.enabled);
    // No PaintDirty follows, so the check below also relies on the setters painting by themselves.
    button.SetButtonState(k.state);
    EXPECT_EQ(Shown(), k.face) << static_cast<int>(k.state) << " enabled " << k.enabled;
  }
  button.SetButtonState(State::rlbUpOn);
  button.SetEnabled(true);
  EXPECT_EQ(Shown(), 2) << "an enabled change paints at once";
}

TEST_F(ButtonFixture, DisabledButtonIgnoresTheMouseAndMissingPicturesDrawNothing) {
  button.SetEnabled(false);
  Press();
  Release();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(button.ButtonState(), State::rlbUpOff);
  button.SetEnabled(true);
  // With no picture for the current state the button paints nothing, and the surface's own colour
  // shows through, which Shown() reports as -1.
  button.SetUpOff(nullptr);
  surface.PaintDirty();
  EXPECT_EQ(Shown(), -1);
}

}  // namespace
}  // namespace quellar
