// The shipped content of this feature, read from the source tree with the game's own classes:
// the tutorial overlay against the HUD prefab (every anchor on its control, on phones and
// tablets; nothing of the overlay takes a touch; the tap loop moves the picture, never the
// pointer the tutorial places) and the splash scene (its bar, its delay, the scene it leads to).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/playground/playground.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_system.h"
#include "game/game.h"
#include "game/level/hand_pointer.h"
#include "game/level/splash_script_on_loading_bar.h"
#include "tests/game/support/scene_parts.h"
#include "tests/game/support/temp_prefs.h"

namespace ks {
namespace {

class ContentTest : public ::testing::Test {
protected:
  ContentTest() {
    // What the app installs: the game's classes and generators, and the playground's
    // pictures that the level scene's materials use.
    InstallPlayground(engine);
    KerbsideGame().install(engine);
    InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
    input = engine.module<Input>();
    ui = engine.module<UISystem>();
  }
  ~ContentTest() override { engine.DestroyAllNow(false); }
  Object* Instantiate(const char* prefab) {
    std::shared_ptr<Prefab> p = test::LoadPrefab(engine, prefab);
    return p ? engine.Instantiate(*p) : nullptr;
  }
  std::optional<UiFrame> FrameOf(Object* o) const { return ComputeFrame(*o, input->screenSize()); }
  Vec2 Pivot(Object* o) const { return FrameOf(o)->toScreen.Apply({0, 0}); }

  test::TempPrefs prefs{"pausecontent"};
  Engine engine;
  Input* input = nullptr;
  UISystem* ui = nullptr;
};

// Each overlay anchor and the HUD control it stands for; the fingertip must land on the
// control, and on the marker of a gear slider end.
const struct {
  const char* anchor;
  const char* control;
} kPairs[] = {
    {"FlashLight", "HeadLight"}, {"Start", "Start"},       {"Reverse", "Gears/Reverse"},   {"Drive", "Gears/Drive"},
    {"Acclerator", "Acclerator"}, {"Break", "Break"},       {"Parking", "Break"},           {"Steer", "Steering"},
    {"PlaneMode", "Transform"},   {"PlaneGear1", "Gears/Reverse"}, {"PlaneGear", "Gears/Drive"},
};

const Vec2 kScreens[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {2048, 1536}, {1024, 768}};

TEST_F(ContentTest, EveryOverlayAnchorLiesOnItsHudControlOnEveryScreen) {
  Object* hud = Instantiate("Canvas");
  Object* overlay = Instantiate("InstructionGroup");
  ASSERT_TRUE(hud && overlay);
  EXPECT_FALSE(overlay->activeSelf()) << "the tutorial shows the overlay";
  for (Vec2 screen : kScreens) {
    input->SetScreenSize(screen);
    for (const auto& p : kPairs) {
      SCOPED_TRACE(testing::Message() << p.anchor << " on " << screen.x << "x" << screen.y);
      Object* anchor = overlay->Find(p.anchor);
      Object* control = hud->Find(p.control);
      ASSERT_TRUE(anchor && control);
      const std::optional<UiFrame> target = FrameOf(control);
      ASSERT_TRUE(target);
      EXPECT_TRUE(target->Contains(Pivot(anchor)));
    }
  }
}

TEST_F(ContentTest, HandStaysOnScreenAtEveryAnchor) {
  Object* overlay = Instantiate("InstructionGroup");
  ASSERT_TRUE(overlay);
  Object* hand = overlay->Find("HandObject");
  Object* picture = overlay->Find("HandObject/Tap/Hand");
  for (Vec2 screen : kScreens) {
    input->SetScreenSize(screen);
    for (const auto& p : kPairs) {
      SCOPED_TRACE(testing::Message() << p.anchor << " on " << screen.x << "x" << screen.y);
      ASSERT_TRUE(PointHandAt(*hand, *overlay->Find(p.anchor)));
      const std::optional<UiFrame> f = FrameOf(picture);
      ASSERT_TRUE(f);
      for (int i = 0; i < 4; ++i) {
        const Vec2 c = f->ScreenCorner(i);
        EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x <= screen.x && c.y <= screen.y) << "corner " << i << " at " << c.x << "," << c.y;
      }
    }
  }
}

TEST_F(ContentTest, OverlayTakesNoTouchAndTheHandNeverCoversAControlFromTheHud) {
  Object* hud = Instantiate("Canvas");
  Object* overlay = Instantiate("InstructionGroup");
  ASSERT_TRUE(hud && overlay);
  overlay->SetActive(true);
  Object* hand = overlay->Find("HandObject");
  for (Vec2 screen : {Vec2(1280, 720), Vec2(2048, 1536)}) {
    input->SetScreenSize(screen);
    for (const auto& p : kPairs) {
      SCOPED_TRACE(testing::Message() << p.anchor << " on " << screen.x << "x" << screen.y);
      Object* control = hud->Find(p.control);
      if (!control->activeInHierarchy()) continue;  // flight controls are hidden on the road
      ASSERT_TRUE(PointHandAt(*hand, *overlay->Find(p.anchor)));
      engine.Frame(1.0 / 60);
      Object* hit = ui->Raycast(engine, Pivot(overlay->Find(p.anchor)));
      ASSERT_TRUE(hit);
      EXPECT_FALSE(hit == overlay || hit->IsChildOf(overlay)) << hit->Path();
      EXPECT_TRUE(hit->IsChildOf(hud)) << hit->Path();
    }
  }
}

TEST_F(ContentTest, TapLoopMovesThePictureAndLeavesThePointedHandAlone) {
  Object* overlay = Instantiate("InstructionGroup");
  ASSERT_TRUE(overlay);
  Object* hand = overlay->Find("HandObject");
  Object* picture = overlay->Find("HandObject/Tap/Hand");
  overlay->SetActive(true);
  hand->SetLocalScale({1.3f, 1.3f, 1});
  const Vec2 placed = FrameOf(hand)->toScreen.Apply({0, 0});
  float smallest = 1;
  for (int i = 0; i < 90; ++i) {
    engine.Frame(1.0 / 60);
    smallest = std::min(smallest, picture->localScale().x);
  }
  EXPECT_LT(smallest, 0.9f) << "the picture taps";
  EXPECT_FLOAT_EQ(hand->localScale().x, 1.3f);
  const Vec2 now = FrameOf(hand)->toScreen.Apply({0, 0});
  EXPECT_NEAR(glm::length(now - placed), 0, 1e-3f);
  // The fingertip is the pivot of the picture, so a tap keeps it on the control.
  const Vec2 tip = FrameOf(picture)->toScreen.Apply({0, 0});
  EXPECT_NEAR(glm::length(tip - now), 0, 1e-3f);
}

TEST_F(ContentTest, SplashFillsItsBarWhileTheLevelSceneLoads) {
  Log::Clear();
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadNow("Splash", &error)) << error;
  engine.Frame(1.0 / 60);
  auto* splash = engine.FindObjectOfType<SplashScriptOnLoadingBar>();
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->MenuScene, "Level0") << "until the menu scene is part of the build";
  UIImage* bar = splash->LoadingBar.get();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->imageType, ImageType::Filled);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
  for (const Log::Line& l : Log::Lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;

  while (!splash->async && engine.time().timeExact() < 3) engine.Frame(1.0 / 60);
  ASSERT_TRUE(splash->async);
  EXPECT_NEAR(engine.time().timeExact(), 2, 1.0 / 60 + 1e-6);
  // Held before the switch: the level scene has been read and the bar shows it.
  splash->async->allowSceneActivation = false;
  engine.Frame(1.0 / 60);
  engine.Frame(1.0 / 60);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.9f);
  EXPECT_EQ(engine.scenes().activeScene(), "Splash");
}

}  // namespace
}  // namespace ks
