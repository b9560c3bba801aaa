// UI components as scene files declare them: every field reads by name, bindings reach
// their handlers, a slider's value survives any field order, and prefab copies keep states.
#include <gtest/gtest.h>

#include "engine/core/object.h"
#include "engine/data/scene_reader.h"
#include "tests/engine/ui/ui_test_support.h"

namespace ks::test {
namespace {

// Parses one HUD written as scene JSON, instantiates it in the fixture's engine and drives it with
// taps and setter calls. The widgets' bindings all name the recorder on /Canvas, so its lists show
// which handlers ran and for which object. A second instantiation, made from the live hierarchy
// instead of the parsed scene, checks copying. The other test damages one value in the same text
// to check how a failed read is reported.
const char* kHud = R"({"scene": "Hud", "objects": [
  {"name": "Canvas", "tag": "Canvas", "components": [
     {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5},
     {"type": "UiRecorder"}],
   "children": [
     {"name": "Pause", "components": [
        {"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-60, -60], "sizeDelta": [90, 90]},
        {"type": "Image", "sprite": "pause", "color": "#ffffffcc"},
        {"type": "Button", "onClick": [{"target": {"ref": "/Canvas"}, "component": "UiRecorder", "operation": "Clicked"}]}]},
     {"name": "Gears", "components": [
        {"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-420, 150], "sizeDelta": [72, 216]},
        {"type": "Image", "sprite": "gear_track_drive"},
        {"type": "Slider", "value": 3, "maxValue": 5, "wholeNumbers": true, "direction": "BottomToTop",
         "onValueChanged": [{"target": {"ref": "/Canvas"}, "component": "UiRecorder", "operation": "Swap"}]}]},
     {"name": "RightIndicator", "components": [
        {"type": "UIRect", "sizeDelta": [84, 84]},
        {"type": "Image", "sprite": "indicator_right_off", "imageType": "Filled"},
        {"type": "Toggle", "isOn": true, "interactable": false,
         "onValueChanged": [{"target": {"ref": "/Canvas"}, "component": "UiRecorder", "operation": "Swap"}]}]},
     {"name": "FuelBar", "components": [
        {"type": "UIRect"}, {"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.3}]},
     {"name": "Speed", "components": [
        {"type": "UIRect"}, {"type": "Text", "text": "36", "fontSize": 40, "alignment": "MiddleCenter"}]}
   ]}]})";

class SceneData : public UiFixture {};

TEST_F(SceneData, AHudReadsFromAFileAndWorks) {
  std::string err;
  auto scene = ReadSceneText(kHud, "Hud.scene.json", engine.assets(), err);
  // Stops the test here on a failed read, since the scene is dereferenced just below.
  ASSERT_TRUE(scene) << err;
  SetScreen({1280, 720});
  Object* hud = engine.Instantiate(*scene->roots[0]);
  auto* recorder = hud->GetComponent<UiRecorder>();
  Frame();

  Object* pause = hud->Find("Pause");
  // Both anchors sit at the top-right corner and the scale is 1 on this screen, so the centre is
  // 1280 - 60 = 1220 by 720 - 60 = 660.
  EXPECT_EQ(Center(pause), Vec2(1220, 660));
  // The last two hex digits are alpha: cc is 204, and 204 / 255 = 0.8.
  EXPECT_NEAR(pause->GetComponent<UIImage>()->color.a, 0.8f, 0.01f);
  Tap(Center(pause));
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Clicked"});

  auto* gears = hud->Find("Gears")->GetComponent<Slider>();
  EXPECT_EQ(gears->value(), 3) << "a value before its range in the file is kept";
  // With wholeNumbers set, 4.4 rounds to 4, which still differs from the 3 in the file, so
  // onValueChanged fires and Swap records the slider's object.
  gears->SetValue(4.4f);
  EXPECT_EQ(gears->value(), 4);
  EXPECT_EQ(recorder->objects.back(), &gears->object());

  // Being non-interactable must not stop the file from switching the toggle on.
  auto* right = hud->Find("RightIndicator")->GetComponent<Toggle>();
  EXPECT_TRUE(right->isOn());
  EXPECT_FALSE(right->interactable());
  EXPECT_EQ(hud->Find("FuelBar")->GetComponent<UIImage>()->fillAmount(), 0.3f);
  EXPECT_EQ(hud->Find("Speed")->GetComponent<UIText>()->alignment, TextAnchor::MiddleCenter);

  // A copy keeps the states and points its bindings at its own objects.
  Object* copy = engine.Instantiate(*hud);
  EXPECT_TRUE(copy->Find("RightIndicator")->GetComponent<Toggle>()->isOn());
  // The copy takes the live value 4, not the 3 that the file declared.
  EXPECT_EQ(copy->Find("Gears")->GetComponent<Slider>()->value(), 4);
  recorder->objects.clear();
  // Moving from 4 to 1 is a real change, so exactly one recorder must hear it: the copy's own. An
  // entry in the original's list would mean the copied binding still pointed at the old Canvas.
  copy->Find("Gears")->GetComponent<Slider>()->SetValue(1);
  EXPECT_TRUE(recorder->objects.empty());
  EXPECT_EQ(copy->GetComponent<UiRecorder>()->objects.size(), 1u);
}

TEST_F(SceneData, AMissingSpriteIsAnErrorNamingTheField) {
  std::string text = kHud;
  // The 7 characters replaced are the word and its two quotes. The search is case-sensitive, so it
  // skips the object name "Pause" and lands on the sprite value.
  text.replace(text.find("\"pause\""), 7, "\"no_such_sprite\"");
  std::string err;
  EXPECT_FALSE(ReadSceneText(text, "Hud.scene.json", engine.assets(), err));
  // The message has to carry the object's path in the hierarchy as well as the field, because many
  // objects in one file can have a sprite.
  EXPECT_NE(err.find("/Canvas/Pause"), std::string::npos) << err;
  EXPECT_NE(err.find("sprite"), std::string::npos) << err;
}

}  // namespace
}  // namespace ks::test
