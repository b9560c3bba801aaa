// The splash's loading screen: two seconds of game time, then a background load of the menu
// scene that the bar follows until the scene is replaced.
#include "engine/core/log.h"
#include "pause_fixture.h"

namespace ks::pt {
namespace {

class SplashTest : public PauseTutorialTest {
protected:
  SplashScriptOnLoadingBar* splash() const { return engine.FindObjectOfType<SplashScriptOnLoadingBar>(); }
};

TEST_F(SplashTest, LoadsTheMenuTwoSecondsAfterStartWhileTheBarFills) {
  Load("Splash");
  SplashScriptOnLoadingBar* s = splash();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->MenuScene, "MainMenu");
  UIImage* bar = s->LoadingBar.get();
  RunGameSeconds(1.9);
  EXPECT_FALSE(s->async);
  RunGameSeconds(0.1);
  ASSERT_TRUE(s->async);
  // Held before the switch, the bar shows the read part of the load.
  s->async->allowSceneActivation = false;
  Frames(2);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.9f);
  EXPECT_EQ(lastLoaded, "Splash");
  s->async->allowSceneActivation = true;
  Frames(1);
  EXPECT_EQ(lastLoaded, "MainMenu");
  EXPECT_TRUE(engine.Find("Menu"));
}

TEST_F(SplashTest, TheDelayIsGameTime) {
  Load("Splash");
  engine.time().SetTimeScale(0.5f);
  RunGameSeconds(1.95);  // nearly four real seconds
  EXPECT_FALSE(splash()->async);
  RunGameSeconds(0.05);
  EXPECT_TRUE(splash()->async);
}

TEST_F(SplashTest, MenuSceneSettingChoosesTheSceneItLeadsTo) {
  splashMenuScene = "Level0";
  Load("Splash");
  RunGameSeconds(2);
  Frames(2);
  EXPECT_EQ(lastLoaded, "Level0");
}

TEST_F(SplashTest, SceneThatCannotBeLoadedLeavesTheSplashAndSaysSo) {
  splashMenuScene = "NoSuchScene";
  Load("Splash");
  RunGameSeconds(2);
  Frames(3);
  EXPECT_EQ(lastLoaded, "Splash");
  EXPECT_TRUE(Log::Contains("scene load failed"));
  EXPECT_FALSE(splash()->async);
}

TEST_F(SplashTest, AnotherLoadWhileOneRunsIsRefused) {
  Load("Splash");
  const int before = loads;
  splash()->LoadALevel("Level0");
  splash()->LoadALevel("MainMenu");
  Frames(4);
  EXPECT_EQ(loads, before + 1);
  EXPECT_EQ(lastLoaded, "Level0");
}

}  // namespace
}  // namespace ks::pt
