// The driving HUD as the game lays it out, drawn on 16:9, 19.5:9 and 4:3 screens and written
// to <build>/ui_hud_<w>x<h>.png to look at: the wheel, both pedals, the gear slider, the
// indicator toggles, gauges, and the refuel message in all ten languages (Arabic shaped).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/text/arabic_shaper.h"
#include "tests/engine/ui/gl_ui_fixture.h"

namespace ks::test {
namespace {

// Builds the HUD once from sprites, texts and controls and keeps it while the test swaps the
// window under it.
class HudMockup : public GlUiFixture {
protected:
  // A missing sprite fails the test with the lookup's error but returns null, so the rest of the
  // HUD is still built and drawn.
  std::shared_ptr<Sprite> S(const char* name) {
    std::string err;
    auto s = engine.assets().Get<Sprite>(name, &err);
    EXPECT_TRUE(s) << err;
    return s;
  }
  UIImage* Img(Object* parent, const char* name, const char* sprite, Vec2 anchor, Vec2 pos, Vec2 size) {
    Object* o = MakeBox(parent, name, anchor, pos, size);
    auto* i = o->GetComponent<UIImage>();
    if (sprite) i->sprite = S(sprite);
    return i;
  }
  UIText* Label(Object* parent, const char* name, const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size, int fontSize,
                TextAnchor align) {
    Object* o = MakeRect(parent, name, anchor, anchor, pos, size, {0.5f, 0.5f}, false);
    auto* t = o->AddComponent<UIText>();
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = align;
    t->effect = TextEffect::Shadow;
    t->effectDistance = {1.5f, -1.5f};
    t->effectColor = {0, 0, 0, 0.6f};
    return t;
  }
  void Build();
  // Every label Build makes, for the glyph check; the list being non-empty also tells the test
  // that the HUD exists already.
  std::vector<UIText*> texts;
};

// Creation order is drawing order: siblings made later cover earlier ones, so the backdrop comes
// first, each fill follows its back and the pointing hand comes last.
void HudMockup::Build() {
  Object* hud = MakeCanvas("Canvas");
  // A stand-in for the 3D scene: sky over a road.
  MakeRect(hud, "Sky", {0, 0.45f}, {1, 1}, {0, 0}, {0, 0})->GetComponent<UIImage>()->color = {0.45f, 0.68f, 0.92f, 1};
  // Size zero with stretched anchors means the anchors alone set the area; sky and road meet at
  // 0.45 of the height, which is 324 of 720 pixels.
  MakeRect(hud, "Road", {0, 0}, {1, 0.45f}, {0, 0}, {0, 0})->GetComponent<UIImage>()->color = {0.32f, 0.34f, 0.36f, 1};
  // The two x anchors coincide, so here the width is the given 14, while the height still
  // stretches.
  MakeRect(hud, "Line", {0.5f, 0}, {0.5f, 0.45f}, {0, 0}, {14, 0})->GetComponent<UIImage>()->color = {0.95f, 0.85f, 0.3f, 1};

  // Steering wheel, turned a little to the right.
  UIImage* wheel = Img(hud, "Steering", "steering_wheel", {0, 0}, {190, 180}, {300, 300});
  wheel->object().SetLocalEulerAngles({0, 0, -25});
  // Pedals and the gear slider.
  Img(hud, "Brake", "pedal_brake", {1, 0}, {-290, 105}, {150, 125});
  Img(hud, "Acclerator", "pedal_accelerator", {1, 0}, {-110, 135}, {110, 185});
  Object* gears = MakeBox(hud, "Gears", {1, 0}, {-420, 150}, {72, 216});
  gears->GetComponent<UIImage>()->sprite = S("gear_track_drive");
  // The negative size shortens the stretched area: 216 - 130 leaves 86 units for the handle's
  // anchor to travel, 65 in from either end, so the 44 unit handle stays on the track.
  Object* area = MakeRect(gears, "Handle Slide Area", {0, 0}, {1, 1}, {0, 0}, {0, -130}, {0.5f, 0.5f}, false);
  Object* handle = MakeRect(area, "Handle", {0, 0}, {1, 0}, {0, 0}, {-4, 44});
  handle->GetComponent<UIImage>()->sprite = S("gear_handle");
  auto* slider = gears->AddComponent<Slider>();
  slider->direction = SliderDirection::BottomToTop;  // drive at the bottom
  slider->handleRect.reset(handle);
  slider->SetWholeNumbers(true);
  slider->SetValue(0);

  // Buttons and toggles along the right edge and the top.
  Img(hud, "Pause", "pause", {1, 1}, {-60, -60}, {90, 90});
  Img(hud, "Camera", "camera_switch", {1, 1}, {-160, -60}, {90, 90});
  Img(hud, "Transform", "transform_off", {1, 1}, {-260, -60}, {90, 90});
  Img(hud, "EngineSwitch", "engine_on", {1, 0}, {-60, 330}, {90, 90});
  Img(hud, "HeadLight", "headlight_on", {1, 0}, {-160, 330}, {90, 90});
  // The third column is the slot, which gives x as -100 + 100 * slot: -100, 0 and 100. Slot 0 is
  // also the one switched on, matching its sprite.
  const char* indicators[][3] = {{"LeftIndicator", "indicator_left_on", "0"},
                                 {"DblIndicator", "hazard_off", "1"},
                                 {"RightIndicator", "indicator_right_off", "2"}};
  for (auto& ind : indicators) {
    UIImage* i = Img(hud, ind[0], ind[1], {0.5f, 1}, {-100.0f + 100 * float(ind[2][0] - '0'), -60}, {84, 84});
    i->object().AddComponent<Toggle>()->SetIsOnWithoutNotify(ind[2][0] == '0');
  }
  Img(hud, "FlyUp", "fly_up", {1, 0}, {-60, 440}, {80, 80});

  // Gauges: fuel and satisfaction bars, the speed dial.
  Img(hud, "FuelIcon", "icon_fuel", {0, 1}, {50, -50}, {56, 56});
  UIImage* back = Img(hud, "FuelBack", "gauge_bar_back", {0, 1}, {190, -50}, {200, 30});
  back->imageType = ImageType::Sliced;
  UIImage* fuel = Img(hud, "FuelBar", "gauge_bar_fill", {0, 1}, {190, -50}, {200, 30});
  fuel->imageType = ImageType::Filled;
  fuel->SetFillAmount(0.7f);
  fuel->color = {0.3f, 0.85f, 0.4f, 1};
  Img(hud, "Smilies", "face_happy", {0, 1}, {50, -115}, {56, 56});
  Img(hud, "HealthBack", "gauge_bar_back", {0, 1}, {190, -115}, {200, 30})->imageType = ImageType::Sliced;
  UIImage* health = Img(hud, "HealthBar", "gauge_bar_fill", {0, 1}, {190, -115}, {200, 30});
  health->imageType = ImageType::Filled;
  health->SetFillAmount(0.45f);
  health->color = {1, 0.72f, 0.1f, 1};
  Img(hud, "SpeedDial", "gauge_dial", {0.5f, 0}, {0, 100}, {170, 170});
  UIImage* speed = Img(hud, "SpeedBar", "gauge_dial_fill", {0.5f, 0}, {0, 100}, {170, 170});
  speed->imageType = ImageType::Filled;
  speed->fillMethod = FillMethod::Radial360;
  speed->fillOrigin = 0;
  // The sweep starts at the bottom. An eighth of the circle, 45 degrees, comes before the scale
  // and three quarters are its range, so 0.4 of the range gives 0.425, or 153 degrees.
  speed->SetFillAmount(0.125f + 0.75f * 0.4f);
  speed->color = {0.35f, 0.8f, 1, 1};
  texts.push_back(Label(hud, "Speed", "36", {0.5f, 0}, {0, 104}, {120, 50}, 44, TextAnchor::MiddleCenter));
  texts.push_back(Label(hud, "Unit", "km/h", {0.5f, 0}, {0, 68}, {120, 30}, 20, TextAnchor::MiddleCenter));

  // The refill notice in the ten languages, each with its flag.
  UIImage* panel = Img(hud, "PopUpNotification", "panel", {0.5f, 0.5f}, {0, 40}, {560, 470});
  panel->imageType = ImageType::Sliced;
  panel->color = {0.05f, 0.08f, 0.12f, 0.62f};
  // Flag sprite, which is also its object's name; language code, which names the label; text.
  const char* lines[][3] = {{"flag_en", "en", "Fuel Refilled"},
                            {"flag_ru", "ru", "Топливо заправлено"},
                            {"flag_es", "es", "El combustible se ha vuelto a llenar"},
                            {"flag_fr", "fr", "Le carburant a été rempli"},
                            {"flag_zh", "zh", "燃油加注"},
                            {"flag_ar", "ar", "الوقود المعاد تعبئته"},
                            {"flag_pt", "pt", "Recarga de combustível"},
                            {"flag_tr", "tr", "Yakıt Yeniden Dolum"},
                            {"flag_ja", "ja", "燃料補充"},
                            {"flag_de", "de", "Kraftstoff wurde erfüllt"}};
  for (int i = 0; i < 10; ++i) {
    // Rows step down by 44 from 200 to -196 about the panel's middle; with labels 40 high they
    // span 220 to -216, inside the panel's 235 either way.
    const float y = 200 - 44.0f * i;
    Img(&panel->object(), lines[i][0], lines[i][0], {0, 0.5f}, {50, y}, {48, 32});
    // The table holds Arabic in logical order, so it is shaped before the label gets it; its line
    // starts at the right edge, hence the alignment.
    const std::string text = std::string(lines[i][1]) == "ar" ? ArabicShaper::Shape(lines[i][2]) : lines[i][2];
    UIText* t = Label(&panel->object(), lines[i][1], text, {0, 0.5f}, {305, y}, {440, 40}, 28,
                      std::string(lines[i][1]) == "ar" ? TextAnchor::MiddleRight : TextAnchor::MiddleLeft);
    t->language = lines[i][1];
    t->wrap = false;
    t->bestFit = true;  // the longest translations shrink to the box
    t->minSize = 16;
    texts.push_back(t);
  }
  // The trainer's hand points at the accelerator.
  Img(hud, "Hand", "hand_pointer", {1, 0}, {-215, 265}, {100, 100})->object().SetLocalEulerAngles({0, 0, -140});
}

TEST_F(HudMockup, DrawsOnEveryScreenShape) {
  struct Shape {
    int w, h;
  };
  for (Shape shape : {Shape{1280, 720}, Shape{1560, 720}, Shape{960, 720}}) {
    // This leaves the whole test, later shapes too; a renderer failure has been recorded by Open
    // and still counts.
    if (!Open(shape.w, shape.h)) GTEST_SKIP() << why;
    if (texts.empty()) Build();
    Image shot = Draw();
    // Looked at after Draw, as the frame lays the texts out.
    for (UIText* t : texts) EXPECT_FALSE(t->lastLayout().missingGlyphs) << t->object().name();
    // The pedals sit inside the screen at its bottom-right on every shape.
    Vec2 k[4];
    // Corner 0 is bottom-left and corner 2 top-right, so these two checks cover the right and
    // bottom edges.
    engine.Find("Canvas/Acclerator")->GetComponent<UIRect>()->GetWorldCorners(k);
    EXPECT_LE(k[2].x, float(shape.w));
    EXPECT_GE(k[0].y, 0);
    std::string err;
    const auto file = std::filesystem::path(KS_BINARY_DIR) / Cat("ui_hud_", shape.w, "x", shape.h, ".png");
    EXPECT_TRUE(WritePng(file.string(), shot, err)) << err;
    // Closes this window before the next Open. The test runner calls TearDown once more at the
    // end, so it has to cope with empty pointers.
    TearDown();
  }
}

}  // namespace
}  // namespace ks::test
