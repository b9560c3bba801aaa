// Rectangle layout: anchors, pivots, positions and sizes land where a HUD designer expects
// on a 16:9 screen and on a 19.5:9 phone, the canvas scale blends width and height, and a
// transform's rotation turns an element about its pivot.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/object.h"
#include "tests/engine/ui/ui_test_support.h"

namespace ks::test {
namespace {

TEST(CanvasScale, BlendsWidthAndHeightRatios) {
  struct Case {
    Vec2 screen;
    float match, want;
  };
  const Case cases[] = {
      {{1280, 720}, 0.5f, 1.0f},      {{2560, 1440}, 0.5f, 2.0f},
      {{2340, 1080}, 0.5f, 1.65596f},  // 19.5:9 phone: between its width (1.83) and height (1.5) ratios
      {{960, 720}, 0.5f, 0.866025f},   // 4:3 tablet
      {{2340, 1080}, 0.0f, 1.828125f}, {{2340, 1080}, 1.0f, 1.5f},
      {{0, 720}, 0.5f, 1.0f},          // no screen yet: no scaling rather than a zero or NaN scale
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CanvasScaleFactor(c.screen, {1280, 720}, c.match), c.want, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

class Layout : public UiFixture {};

TEST_F(Layout, AnchorsPivotsAndSizesOnTwoScreens) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Vec2 bl16x9, tr16x9, blPhone, trPhone;  // screen corners on 1280x720 and 2340x1080
  };
  const Case cases[] = {
      {"pedal at bottom-left", {0, 0}, {0, 0}, {0, 0}, {40, 30}, {120, 160},
       {40, 30}, {160, 190}, {66.238f, 49.679f}, {264.953f, 314.631f}},
      {"pause at top-right", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50},
       {1160, 650}, {1260, 700}, {2141.285f, 964.083f}, {2306.881f, 1046.881f}},
      {"full-screen panel with a 20-unit margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40},
       {20, 20}, {1260, 700}, {33.119f, 33.119f}, {2306.881f, 1046.881f}},
      {"centred, moved right", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {200, 100},
       {640, 310}, {840, 410}, {1170, 457.202f}, {1501.191f, 622.798f}},
      {"bottom strip stretched across", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-100, 60},
       {50, 10}, {1230, 70}, {82.798f, 16.560f}, {2257.202f, 115.917f}},
  };
  Object* canvas = MakeCanvas();
  for (const Case& c : cases) {
    Object* o = MakeRect(canvas, c.what, c.anchorMin, c.anchorMax, c.position, c.size, c.pivot);
    Vec2 k[4];
    SetScreen({1280, 720});
    o->GetComponent<UIRect>()->GetWorldCorners(k);
    EXPECT_NEAR(k[0].x, c.bl16x9.x, 1e-3f) << c.what;
    EXPECT_NEAR(k[0].y, c.bl16x9.y, 1e-3f) << c.what;
    EXPECT_NEAR(k[2].x, c.tr16x9.x, 1e-3f) << c.what;
    EXPECT_NEAR(k[2].y, c.tr16x9.y, 1e-3f) << c.what;
    SetScreen({2340, 1080});
    o->GetComponent<UIRect>()->GetWorldCorners(k);
    EXPECT_NEAR(k[0].x, c.blPhone.x, 2e-3f) << c.what;
    EXPECT_NEAR(k[0].y, c.blPhone.y, 2e-3f) << c.what;
    EXPECT_NEAR(k[2].x, c.trPhone.x, 2e-3f) << c.what;
    EXPECT_NEAR(k[2].y, c.trPhone.y, 2e-3f) << c.what;
  }
}

TEST_F(Layout, ChildrenLayOutInsideTheirParentsRectangle) {
  Object* canvas = MakeCanvas();
  // A 400x200 panel at the top-left; a button anchored to its bottom-right corner.
  Object* panel = MakeRect(canvas, "Panel", {0, 1}, {0, 1}, {0, 0}, {400, 200}, {0, 1});
  Object* button = MakeRect(panel, "Button", {1, 0}, {1, 0}, {-10, 10}, {80, 40}, {1, 0});
  // Without a UIRect an object fills its parent.
  Object* group = engine.CreateObject("Group", panel);
  Object* label = MakeRect(group, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  SetScreen({1280, 720});
  Vec2 k[4];
  button->GetComponent<UIRect>()->GetWorldCorners(k);
  EXPECT_NEAR(k[0].x, 310, 1e-3f);
  EXPECT_NEAR(k[0].y, 530, 1e-3f);
  EXPECT_NEAR(k[2].x, 390, 1e-3f);
  EXPECT_NEAR(k[2].y, 570, 1e-3f);
  label->GetComponent<UIRect>()->GetWorldCorners(k);
  EXPECT_NEAR(k[0].x, 0, 1e-3f);
  EXPECT_NEAR(k[0].y, 520, 1e-3f);
  EXPECT_NEAR(k[2].x, 400, 1e-3f);
  EXPECT_NEAR(k[2].y, 720, 1e-3f);
  // The harness aims at centres.
  EXPECT_NEAR(Center(button).x, 350, 1e-3f);
  EXPECT_NEAR(Center(button).y, 550, 1e-3f);
  EXPECT_FALSE(ui->ScreenCenterOf(*engine.CreateObject("NotUi")).has_value());
}

TEST_F(Layout, ARotatedElementTurnsAboutItsPivot) {
  Object* canvas = MakeCanvas();
  Object* wheel = MakeBox(canvas, "Wheel", {0, 0}, {200, 200}, {200, 100});
  SetScreen({1280, 720});
  // A steering component turns the image clockwise by setting a negative z rotation.
  wheel->SetLocalEulerAngles({0, 0, -90});
  Vec2 k[4];
  wheel->GetComponent<UIRect>()->GetWorldCorners(k);
  // The 200-wide, 100-tall rectangle now stands 100 wide and 200 tall about (200, 200); its
  // bottom-left corner has swung up to the top-left.
  EXPECT_NEAR(k[0].x, 150, 1e-3f);
  EXPECT_NEAR(k[0].y, 300, 1e-3f);
  EXPECT_NEAR(k[2].x, 250, 1e-3f);
  EXPECT_NEAR(k[2].y, 100, 1e-3f);
  // Hit tests follow the turned shape: a point that only the unturned one covered misses.
  EXPECT_EQ(ui->Raycast(engine, {200, 290}), wheel);
  EXPECT_EQ(ui->Raycast(engine, {290, 200}), nullptr);
}

}  // namespace
}  // namespace ks::test
