// The Playground scene, headless: it loads through the same set-up as the game, its street is
// generated with shared materials, and the HUD's controls change the scene.
#include <gtest/gtest.h>

#include "engine/anim/path_tween.h"
#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/components/light_component.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/playground/playground.h"
#include "engine/render/playground/playground_director.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace ks {
namespace {

// Loads the scene afresh for each test, on an engine of its own. If an assertion in SetUp fails,
// the test body is skipped, so the tests can use director without checking it.
class Playground : public ::testing::Test {
protected:
  void SetUp() override {
    InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
    InstallPlayground(engine);
    std::string error;
    ASSERT_TRUE(engine.scenes().LoadNow("Playground", &error)) << error;
    director = engine.FindObjectOfType<PlaygroundDirector>();
    ASSERT_NE(director, nullptr);
    Frames(2);
  }
  // The step is fixed, so 120 frames are two seconds of scene time however fast the machine runs.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  Engine engine;
  PlaygroundDirector* director = nullptr;
};

TEST_F(Playground, TheStreetIsGeneratedWithSharedMaterials) {
  Object* buildings = engine.FindPath("/Street/Buildings");
  ASSERT_NE(buildings, nullptr);
  EXPECT_GE(buildings->childCount(), 16u);
  auto facade = engine.assets().Get<MaterialAsset>("PlaygroundFacade0");
  ASSERT_TRUE(facade);
  int users = 0;
  // This compares asset pointers, not colours: two equal but separate materials would not count.
  // Each direct child needs a MeshRenderer, because the result is used unchecked.
  for (Object* b : buildings->Children())
    if (b->GetComponent<MeshRenderer>()->sharedMaterial == facade) ++users;
  EXPECT_GE(users, 2) << "buildings of one colour share one material asset";
  // By day the StreetLights object is inactive, so the search has to reach components below an
  // inactive parent.
  EXPECT_GE(engine.FindPath("/Street/StreetLights")->GetComponentsInChildren<LightComponent>(true).size(), 10u);
}

TEST_F(Playground, TheNightToggleSwitchesSkyAmbientFogAndStreetLights) {
  // Held by reference, so the later checks read the settings as the toggle leaves them.
  const RenderSettings& r = engine.settings().render;
  EXPECT_EQ(r.skybox, "DaySky");
  EXPECT_FLOAT_EQ(r.ambientIntensity, 1);
  EXPECT_TRUE(engine.FindPath("/Sun")->activeSelf());
  EXPECT_FALSE(engine.FindPath("/Street/StreetLights")->activeSelf());
  auto facade = engine.assets().Get<MaterialAsset>("PlaygroundFacade3");

  engine.FindPath("/HUD/Controls/NightToggle")->GetComponent<Toggle>()->SetIsOn(true);
  Frames(1);
  EXPECT_EQ(r.skybox, "NightSky");
  EXPECT_FLOAT_EQ(r.ambientIntensity, 0.5f);
  EXPECT_NEAR(r.fogColor.r, 34 / 255.0f, 1e-6f);
  EXPECT_FALSE(engine.FindPath("/Sun")->activeSelf());
  EXPECT_TRUE(engine.FindPath("/Street/StreetLights")->activeSelf());
  EXPECT_GT(facade->material.emissive.r, 0.5f) << "every building's windows light up through the shared material";

  // The N key flips it back through the toggle, so the HUD shows the state.
  engine.module<Input>()->QueueKey("N", true);
  // A queued key takes effect when a frame runs, so the checks must come after this.
  Frames(1);
  EXPECT_EQ(r.skybox, "DaySky");
  EXPECT_FALSE(engine.FindPath("/HUD/Controls/NightToggle")->GetComponent<Toggle>()->isOn());
  EXPECT_EQ(facade->material.emissive, Color(0, 0, 0, 1));
}

TEST_F(Playground, PedalsAndWheelDriveTheView) {
  PathTween* rig = engine.FindPath("/CameraRig")->GetComponent<PathTween>();
  // The speeds are judged against the scene's own starting speed, so retuning that value does not
  // break the test.
  const float cruise = rig->speed;
  director->SetAccelerator(true);
  Frames(120);
  EXPECT_GT(rig->speed, cruise + 5);
  director->SetAccelerator(false);
  director->SetBrake(true);
  Frames(180);
  // Three seconds of braking end at exactly zero; a rig that rolled backwards would fail here.
  EXPECT_EQ(rig->speed, 0);

  engine.module<Input>()->QueueKey("D", true);
  Frames(30);
  EXPECT_GT(director->wheelAngle(), 60) << "the D key turns the wheel to the right";
  // A turn to the right is a negative z angle, read back in the range 0 to 360, so more than 60
  // degrees shows as less than 300.
  EXPECT_LT(engine.FindPath("/HUD/Wheel")->localEulerAngles().z, 360 - 60);
  engine.module<Input>()->QueueKey("D", false);
  Frames(60);
  EXPECT_EQ(director->wheelAngle(), 0) << "it springs back when let go";
}

TEST_F(Playground, TheButtonPlaysItsClick) {
  Object* button = engine.FindPath("/HUD/Controls/ClickButton");
  AudioSource* sound = button->GetComponent<AudioSource>();
  ASSERT_TRUE(sound->clip) << "the Click clip is loaded with the scene";
  // Checked before the press, so that a clip that starts with the scene cannot pass for the click.
  EXPECT_FALSE(sound->isPlaying());
  button->GetComponent<Button>()->Press();
  Frames(1);
  EXPECT_TRUE(sound->isPlaying());
}

TEST_F(Playground, ArabicTextIsShapedForDisplay) {
  // The text field itself holds the shaped string once the scene is running, so code that reads it
  // back gets display order and not the typed order.
  const std::string& shown = engine.FindPath("/HUD/Languages/Line5")->GetComponent<UIText>()->text;
  EXPECT_NE(shown, "الوقود المعاد تعبئته");
  // Presentation forms (U+FE70..U+FEFF) are what the shaper writes: UTF-8 EF B9/BA/BB.
  EXPECT_NE(shown.find("\xEF\xBB"), std::string::npos);
}

}  // namespace
}  // namespace ks
