// The LV2 UI binary in a private X server, driven as an LV2 host drives an X11
// UI: instantiated into a window of the test's own (ui:parent), idled through its
// idle interface, told of port values in their units, and watched for the port
// writes and touch gestures that the mouse makes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "formats/lv2/lv2_ports.h"
#include "core/parameter_units.h"
#include "tests/host_x11/editor_x11_fixture.h"

namespace quellar::x11test {
namespace {

using layout::kButtons;
using layout::kKnobs;

// What the UI told its host.
struct tHostSide {
  std::vector<std::pair<uint32_t, float>> writes;
  std::vector<std::pair<uint32_t, bool>> touches;
  int width = 0, height = 0;
};

void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  ASSERT_EQ(size, sizeof(float));
  ASSERT_EQ(format, 0u);
  float v;
  std::memcpy(&v, buffer, sizeof v);
  static_cast<tHostSide*>(controller)->writes.emplace_back(port, v);
}
void Touch(LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
  static_cast<tHostSide*>(h)->touches.emplace_back(port, grabbed);
}
int Resize(LV2UI_Feature_Handle h, int width, int height) {
  static_cast<tHostSide*>(h)->width = width;
  static_cast<tHostSide*>(h)->height = height;
  return 0;
}

// The pointer turned to `turns` around a knob gives this value.
float ValueAt(double turns) {
  const double w = layout::kKnobWedge, lo = w / 2 - 0.25, hi = 0.75 - w / 2;
  return static_cast<float>((std::clamp(turns, lo, hi) - hi) / (lo - hi));
}

class Lv2UiTest : public EditorX11Test {
 protected:
  void SetUp() override {
    EditorX11Test::SetUp();
    library_ = dlopen(QUELLAR_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library_, "lv2ui_descriptor"));
    ASSERT_NE(entry, nullptr);
    d_ = entry(0);
    ASSERT_NE(d_, nullptr);
    EXPECT_EQ(entry(1), nullptr);
    idle_ = static_cast<const LV2UI_Idle_Interface*>(d_->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle_, nullptr);
    parent_ = qhost::CreateHostWindow(D(), kHostX, kHostY, layout::kFormWidth, layout::kFormHeight, "lv2 host");
  }
  void TearDown() override {
    if (ui_) d_->cleanup(ui_);
    ui_ = nullptr;
    if (parent_) XDestroyWindow(D(), parent_);
    if (library_) dlclose(library_);
    EditorX11Test::TearDown();
  }

  // Instantiates with ui:parent, ui:resize and ui:touch (as given).
  LV2UI_Handle Instantiate(bool withParent = true, const char* pluginUri = lv2::kPluginUri) {
    LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void*>(parent_)};
    LV2_Feature resize{LV2_UI__resize, &resize_};
    LV2_Feature touch{LV2_UI__touch, &touch_};
    const LV2_Feature* features[] = {&resize, &touch, withParent ? &parent : nullptr, nullptr};
    return d_->instantiate(d_, pluginUri, "/nowhere/", Write, &host_, &widget_, features);
  }
  void Idle(int n = 3) {
    XSync(D(), False);
    for (int i = 0; i < n; ++i) EXPECT_EQ(idle_->idle(ui_), 0);
    XSync(D(), False);
  }
  void PortEvent(int index, float user) { d_->port_event(ui_, lv2::PortOfParameter(index), sizeof user, 0, &user); }

  void* library_ = nullptr;
  const LV2UI_Descriptor* d_ = nullptr;
  const LV2UI_Idle_Interface* idle_ = nullptr;
  Window parent_ = 0;
  LV2UI_Handle ui_ = nullptr;
  LV2UI_Widget widget_ = nullptr;
  tHostSide host_;
  LV2UI_Resize resize_{&host_, Resize};
  LV2UI_Touch touch_{&host_, Touch};
};

TEST_F(Lv2UiTest, EmbedsItselfInTheHostsWindowAtItsSize) {
  EXPECT_EQ(Instantiate(false), nullptr) << "without a parent window there is nowhere to show";
  EXPECT_EQ(Instantiate(true, "http://quellar.example.org/plugins/other"), nullptr);
  ui_ = Instantiate();
  ASSERT_NE(ui_, nullptr);
  Idle();
  const auto window = static_cast<Window>(reinterpret_cast<uintptr_t>(widget_));
  EXPECT_EQ(Children(parent_), std::vector<Window>{window});
  EXPECT_EQ(host_.width, layout::kFormWidth);
  EXPECT_EQ(host_.height, layout::kFormHeight);
  ExpectFixedSizeHints(window);
  EXPECT_TRUE(DotAt(Shot(parent_, "lv2_defaults"), DotCentre(kKnobs[1], 0.25f)));  // 100 Hz
  d_->cleanup(ui_);
  ui_ = nullptr;
  XSync(D(), False);
  EXPECT_TRUE(Children(parent_).empty());
  EXPECT_TRUE(host_.writes.empty());
}

// Port values in their units move the controls; nothing is written back.
TEST_F(Lv2UiTest, HostValuesMoveTheKnobsWithoutEcho) {
  ui_ = Instantiate();
  ASSERT_NE(ui_, nullptr);
  PortEvent(kEnableLifter, 1.0f);  // so that the lifter's knobs show their dots
  Idle();
  const struct {
    int knob;  // in kKnobs
    int index;
    float user;
    float position;  // the knob's value 0 ... 1
  } cases[] = {{1, kBassCutoff, 800.0f, 1.0f},     {1, kBassCutoff, 200.0f, 0.5f},   {0, kGain, -20.0f, 0.0f},
               {3, kCentreWidth, 50.0f, 1.0f},     {7, kTrackLow, 130.8f, 1.0f / 3}, {7, kTrackLow, 523.2f, 1.0f},
               {8, kTrackRange, 4.0f, 1.0f},       {8, kTrackRange, 2.5f, 0.5f},     {5, kPhaseWindow, 1.0f / 16, 0.5f},
               {5, kPhaseWindow, 1.0f / 256, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(kParameterTable[size_t(c.index)].Name);
    PortEvent(c.index, c.user);
    Idle();
    const ui::TBitmap shot = Shot(parent_, "lv2_host_value");
    EXPECT_TRUE(DotAt(shot, DotCentre(kKnobs[size_t(c.knob)], c.position))) << c.user;
  }
  // Events the UI has no use for are ignored.
  const double wrongSize = 1.0;
  d_->port_event(ui_, lv2::PortOfParameter(kGain), sizeof wrongSize, 0, &wrongSize);
  const float any = 3.0f;
  d_->port_event(ui_, lv2::kPortLatency, sizeof any, 0, &any);
  d_->port_event(ui_, lv2::kPortOutLeft, sizeof any, 0, &any);
  d_->port_event(ui_, 999, sizeof any, 0, &any);
  Idle();
  EXPECT_TRUE(DotAt(Shot(parent_, "lv2_ignored"), DotCentre(kKnobs[0], 0.0f)));
  EXPECT_TRUE(host_.writes.empty());
  EXPECT_TRUE(host_.touches.empty());
}

// A drag writes its knob's port once, in the port's unit, at the release, inside
// a touch gesture; a button click writes its switch.
TEST_F(Lv2UiTest, MouseEditsGoToTheHostInTheirUnits) {
  ui_ = Instantiate();
  ASSERT_NE(ui_, nullptr);
  Idle();
  const layout::tKnobLayout& gain = kKnobs[0];
  const ui::TPoint top = KnobPoint(gain, 0.25), right = KnobPoint(gain, 0.0);
  MoveTo(top.X, top.Y);
  Press();
  MoveTo(right.X, right.Y);
  Idle();
  EXPECT_TRUE(host_.writes.empty()) << "nothing reaches the host while dragging";
  Release();
  Idle();
  ASSERT_EQ(host_.writes.size(), 1u);
  EXPECT_EQ(host_.writes[0].first, lv2::PortOfParameter(kGain));
  EXPECT_NEAR(host_.writes[0].second, GainDb(ValueAt(0.0)), 0.05);
  const std::vector<std::pair<uint32_t, bool>> gesture{{lv2::PortOfParameter(kGain), true},
                                                       {lv2::PortOfParameter(kGain), false}};
  EXPECT_EQ(host_.touches, gesture);

  host_.writes.clear();
  const layout::tButtonLayout& isolate = kButtons[1];
  MoveTo(isolate.Left + 12, isolate.Top + 20);
  Press();
  Release();
  Idle();
  ASSERT_EQ(host_.writes.size(), 1u);
  EXPECT_EQ(host_.writes[0], std::make_pair(lv2::PortOfParameter(kIsolate), 1.0f));
}

}  // namespace
}  // namespace quellar::x11test
