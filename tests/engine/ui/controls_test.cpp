// Toggles, sliders and filled images: the values the game reads back and the events their
// handlers get, including a toggle switched from inside a handler.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/fill_geometry.h"
#include "tests/engine/ui/ui_test_support.h"

namespace ks::test {
namespace {

class Controls : public UiFixture {
protected:
  void SetUp() override {
    SetScreen({1280, 720});
    canvas = MakeCanvas();
    recorder = canvas->AddComponent<UiRecorder>();
  }
  Toggle* MakeToggle(const std::string& name, Vec2 at, bool on) {
    Object* o = MakeBox(canvas, name, {0.5f, 0.5f}, at, {80, 80});
    auto* t = o->AddComponent<Toggle>();
    t->SetIsOnWithoutNotify(on);
    t->onValueChanged.bindings.push_back(Bind(canvas, "Swap"));  // no fixed argument: its own object
    return t;
  }
  Object* canvas = nullptr;
  UiRecorder* recorder = nullptr;
};

// The HUD's indicator rule: a toggle switched on turns the other indicators off and its twin
// on, through the toggles themselves, so each switched toggle runs the handler again.
TEST_F(Controls, AToggleSwitchedFromCodeReentersItsHandlerWithItsOwnObject) {
  Toggle* right = MakeToggle("RightIndicator", {-100, 0}, false);
  Toggle* right2 = MakeToggle("RightIndicator2", {0, 0}, false);
  Toggle* left = MakeToggle("LeftIndicator", {100, 0}, true);
  recorder->onSwap = [&](Object* self) {
    Toggle* t = self->GetComponent<Toggle>();
    if (!t->isOn()) return;
    if (self->name().rfind("RightIndicator", 0) == 0) {
      left->SetIsOn(false);
      right->SetIsOn(true);
      right2->SetIsOn(true);
    }
  };
  right->SetIsOn(true);
  const std::vector<Object*> want{&right->object(), &left->object(), &right2->object()};
  EXPECT_EQ(recorder->objects, want);
  EXPECT_TRUE(right->isOn());
  EXPECT_TRUE(right2->isOn());
  EXPECT_FALSE(left->isOn());

  // Setting the state it has runs nothing; the harness's "SetIsOn" is the same call.
  recorder->objects.clear();
  right->SetIsOn(true);
  EXPECT_TRUE(recorder->objects.empty());
  ASSERT_TRUE(left->CallOperation("SetIsOn", Value(true)));
  EXPECT_EQ(recorder->objects, std::vector<Object*>{&left->object()});
  // A tap flips it, through the same event.
  Tap(Center(&right->object()));
  EXPECT_FALSE(right->isOn());
  EXPECT_EQ(recorder->objects.back(), &right->object());
  // Scene data sets the state quietly.
  recorder->objects.clear();
  std::string err;
  ASSERT_TRUE(right->GetClass().FindField("isOn")->set(static_cast<Component*>(right), Value(true), err)) << err;
  EXPECT_TRUE(right->isOn());
  EXPECT_TRUE(recorder->objects.empty());
}

TEST_F(Controls, AHandlerThatFlipsItsToggleBackForeverIsCut) {
  Toggle* t = MakeToggle("Flipper", {0, 0}, false);
  recorder->onSwap = [&](Object*) { t->SetIsOn(!t->isOn()); };
  Log::SetEcho(false);
  t->SetIsOn(true);
  Log::SetEcho(true);
  EXPECT_EQ(int(recorder->objects.size()), Toggle::kMaxNesting);
  EXPECT_TRUE(Log::Contains("keep switching"));
}

TEST_F(Controls, AGroupKeepsOneToggleOn) {
  Object* g = engine.CreateObject("Schemes", canvas);
  auto* group = g->AddComponent<ToggleGroup>();
  Toggle* a = MakeToggle("Wheel", {-100, 0}, true);
  Toggle* b = MakeToggle("Buttons", {0, 0}, false);
  for (Toggle* t : {a, b}) {
    t->group.reset(group);
    t->SetEnabled(false);
    t->SetEnabled(true);  // joins on enable, as a loaded scene does
  }
  b->SetIsOn(true);
  EXPECT_FALSE(a->isOn());
  b->SetIsOn(false);
  EXPECT_TRUE(b->isOn()) << "the last one on stays on";
  group->allowSwitchOff = true;
  b->SetIsOn(false);
  EXPECT_FALSE(b->isOn());
}

TEST_F(Controls, SliderValuesStayInRangeAndReportTheSlider) {
  // The gear slider: whole numbers 0 (drive) and 1 (reverse).
  Object* o = MakeBox(canvas, "Gears", {0.5f, 0.5f}, {0, 0}, {60, 200});
  Object* track = MakeRect(o, "Handle Slide Area", {0, 0}, {1, 1}, {0, 0}, {0, -40});
  Object* handle = MakeRect(track, "Handle", {0, 0}, {1, 0}, {0, 0}, {0, 40});
  auto* s = o->AddComponent<Slider>();
  s->direction = SliderDirection::BottomToTop;
  s->handleRect.reset(handle);
  s->SetWholeNumbers(true);
  s->onValueChanged.bindings.push_back(Bind(canvas, "Swap"));      // SliderValChange(Slider sl)
  s->onValueChanged.bindings.push_back(Bind(canvas, "SetFloat"));  // a float handler gets the value

  s->SetValue(0.7f);
  EXPECT_EQ(s->value(), 1);
  EXPECT_EQ(recorder->objects, std::vector<Object*>{o});
  EXPECT_EQ(recorder->values, std::vector<float>{1});
  s->SetValue(1.2f);  // still 1: no event
  EXPECT_EQ(recorder->values.size(), 1u);
  EXPECT_EQ(handle->GetComponent<UIRect>()->anchorMin.y, 1);

  // Tapping the bottom of the track selects drive; a harness "slider" does the same by name.
  Tap(Center(o) - Vec2(0, 75));
  EXPECT_EQ(s->value(), 0);
  ASSERT_TRUE(s->CallOperation("SetValue", Value(1.0f)));
  EXPECT_EQ(recorder->values, (std::vector<float>{1, 0, 1}));

  // A throttle whose range the flight engine sets later re-clamps its value.
  s->SetWholeNumbers(false);
  s->SetMaxValue(0.5f);
  EXPECT_EQ(s->value(), 0.5f);
  EXPECT_EQ(recorder->values.back(), 0.5f);
  std::string err;
  ASSERT_TRUE(s->GetClass().FindField("value")->set(static_cast<Component*>(s), Value(9.0f), err));
  EXPECT_EQ(*s->GetClass().FindField("value")->get(static_cast<Component*>(s)).as<float>(), 0.5f);
}

TEST_F(Controls, DraggingTheHandleKeepsTheSpotUnderTheFinger) {
  Object* o = MakeBox(canvas, "Throttle", {0.5f, 0.5f}, {0, 0}, {400, 40});
  Object* handle = MakeRect(o, "Handle", {0, 0}, {0, 1}, {0, 0}, {40, 0});
  auto* s = o->AddComponent<Slider>();
  s->handleRect.reset(handle);
  s->SetMaxValue(100);
  s->SetValue(50);
  const Vec2 grab = Center(handle) + Vec2(12, 0);
  Down(0, grab);
  Frame();
  EXPECT_EQ(s->value(), 50) << "taking the handle off-centre does not move it";
  Move(0, grab + Vec2(100, 0));
  Frame();
  EXPECT_NEAR(s->value(), 75, 1e-3f);
  Up(0, grab + Vec2(100, 0));
  Frame();
}

TEST(FillAmount, IsAlwaysWithinZeroAndOne) {
  struct Case {
    float set, want;
  };
  const Case cases[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.2f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), 1}};
  UIImage img;
  const FieldInfo* field = UIImage::StaticClass().FindField("fillAmount");
  ASSERT_NE(field, nullptr);
  for (const Case& c : cases) {
    img.SetFillAmount(c.set);
    EXPECT_EQ(img.fillAmount(), c.want) << c.set;
    // Scene files, animation tracks ("Image.fillAmount") and the harness write the field;
    // the field takes finite numbers only and leaves the value as it was otherwise.
    img.SetFillAmount(0.5f);
    std::string err;
    const bool finite = std::isfinite(c.set);
    EXPECT_EQ(field->set(static_cast<Component*>(&img), Value(c.set), err), finite) << c.set;
    EXPECT_EQ(*field->get(static_cast<const Component*>(&img)).as<float>(), finite ? c.want : 0.5f) << c.set;
  }
  // The satisfaction meter: (30 - bumps) / 30 read back after 31 bumps.
  img.SetFillAmount((30.0f - 31.0f) / 30.0f);
  EXPECT_EQ(img.fillAmount(), 0);
}

float Area(const std::vector<std::array<Vec2, 3>>& tris) {
  float a = 0;
  for (const auto& t : tris) a += std::abs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) / 2;
  return a;
}

TEST(RadialFill, SweepsTheRightShareFromItsOrigin) {
  const UiRectF square{{-50, -50}, {50, 50}};
  for (float amount : {0.0f, 0.125f, 0.25f, 0.5f, 0.625f, 1.0f})
    EXPECT_NEAR(Area(RadialFill(square, amount, 2, true)), amount * 10000, 0.5f) << amount;
  // A quarter from the top, clockwise, is the top-right quadrant; counter-clockwise the top-left.
  for (const auto& t : RadialFill(square, 0.25f, 2, true))
    for (const Vec2& p : t) EXPECT_TRUE(p.x >= -1e-3f && p.y >= -1e-3f) << p.x << "," << p.y;
  for (const auto& t : RadialFill(square, 0.25f, 2, false))
    for (const Vec2& p : t) EXPECT_TRUE(p.x <= 1e-3f && p.y >= -1e-3f) << p.x << "," << p.y;
  // A wide gauge: half a sweep from the bottom covers exactly one half.
  EXPECT_NEAR(Area(RadialFill({{0, 0}, {300, 100}}, 0.5f, 0, true)), 15000, 0.5f);
}

TEST(LinearFill, ShrinksFromItsOrigin) {
  const UiRectF r{{0, 0}, {200, 20}};
  const UiRectF left = LinearFill(r, 0.25f, false, 0), right = LinearFill(r, 0.25f, false, 1);
  EXPECT_EQ(left.max.x, 50);
  EXPECT_EQ(right.min.x, 150);
  EXPECT_EQ(LinearFill(r, 0.5f, true, 1).min.y, 10);
}

}  // namespace
}  // namespace ks::test
