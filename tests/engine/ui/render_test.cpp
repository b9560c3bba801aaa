// Drawing on a real GL context: a filled image covers exactly its share of its rectangle,
// texts put ink inside their box in every language the game speaks, sprites show, and the
// immediate-mode GUI pass draws what OnGUI asked for.
#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/core/object.h"
#include "engine/text/arabic_shaper.h"
#include "engine/text/font_set.h"
#include "tests/engine/ui/gl_ui_fixture.h"

namespace ks::test {
namespace {

class UiDrawing : public GlUiFixture {
protected:
  void SetUp() override {
    if (!Open(640, 360)) GTEST_SKIP() << why;
    canvas = MakeCanvas();  // 640x360 against 1280x720: half a pixel per unit
  }
  Object* canvas = nullptr;
};

bool Red(const Vec4& c) { return c.x > 0.9f && c.y < 0.1f && c.z < 0.1f; }
bool Black(const Vec4& c) { return c.x < 0.05f && c.y < 0.05f && c.z < 0.05f; }

TEST_F(UiDrawing, AFilledImageCoversItsShareOfItsRectangle) {
  // 400x100 units at (100, 100) from the bottom-left: screen pixels (50, 50) to (250, 100).
  Object* bar = MakeRect(canvas, "FuelBar", {0, 0}, {0, 0}, {100, 100}, {400, 100}, {0, 0});
  auto* img = bar->GetComponent<UIImage>();
  img->color = {1, 0, 0, 1};
  img->imageType = ImageType::Filled;
  img->fillMethod = FillMethod::Horizontal;
  img->SetFillAmount(0.25f);
  Image shot = Draw();
  EXPECT_TRUE(Red(PixelUp(shot, 51, 51)));
  EXPECT_TRUE(Red(PixelUp(shot, 98, 98)));
  EXPECT_TRUE(Black(PixelUp(shot, 102, 75))) << "past a quarter of the bar";
  EXPECT_TRUE(Black(PixelUp(shot, 49, 75)));
  EXPECT_TRUE(Black(PixelUp(shot, 75, 48)));
  EXPECT_TRUE(Black(PixelUp(shot, 75, 102)));
  EXPECT_NEAR(InkIn(shot, {0, 0}, {640, 360}, 0.2f), 50 * 50, 60);

  // An out-of-range fill (as an animation track or the harness may write it) fills it all.
  std::string err;
  ASSERT_TRUE(img->GetClass().FindField("fillAmount")->set(static_cast<Component*>(img), Value(1.7f), err));
  shot = Draw();
  EXPECT_TRUE(Red(PixelUp(shot, 248, 98)));
  EXPECT_TRUE(Black(PixelUp(shot, 252, 75)));

  // A radial quarter from the top, clockwise: the top-right quarter only.
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 2;
  img->SetFillAmount(0.25f);
  shot = Draw();
  EXPECT_TRUE(Red(PixelUp(shot, 240, 95)));
  EXPECT_TRUE(Black(PixelUp(shot, 60, 95)));
  EXPECT_TRUE(Black(PixelUp(shot, 240, 55)));
}

TEST_F(UiDrawing, TextsPutInkInsideTheirBoxInEveryLanguage) {
  FontSet* fonts = ui->fonts();
  ASSERT_NE(fonts, nullptr) << "the shipped fonts are missing";
  const char* lines[] = {"Fuel Refilled", "Топливо заправлено", "El combustible se ha vuelto a llenar",
                         "Le carburant a été rempli", "燃油加注", "الوقود المعاد تعبئته", "Recarga de combustível",
                         "Yakıt Yeniden Dolum", "燃料補充", "Kraftstoff wurde erfüllt"};
  const char* langs[] = {"en", "ru", "es", "fr", "zh", "ar", "pt", "tr", "ja", "de"};
  std::vector<UIText*> texts;
  for (int i = 0; i < 10; ++i) {
    Object* o = MakeRect(canvas, langs[i], {0, 1}, {0, 1}, {40, -20 - 68.0f * i}, {1200, 64}, {0, 1}, false);
    auto* t = o->AddComponent<UIText>();
    t->text = i == 5 ? ArabicShaper::Shape(lines[i]) : lines[i];
    t->language = langs[i];
    t->fontSize = 44;
    texts.push_back(t);
  }
  Image shot = Draw();
  for (int i = 0; i < 10; ++i) {
    const float top = 360 - (20 + 68.0f * i) / 2;
    EXPECT_GT(InkIn(shot, {20, top - 32}, {620, top}), 60) << langs[i];
    EXPECT_FALSE(texts[i]->lastLayout().missingGlyphs) << langs[i];
  }
  // Nothing is drawn left of the boxes.
  EXPECT_EQ(InkIn(shot, {0, 0}, {19, 360}), 0);
}

TEST_F(UiDrawing, SpritesAreDrawnFromTheAssetFolder) {
  std::string err;
  auto wheel = engine.assets().Get<Sprite>("steering_wheel", &err);
  ASSERT_TRUE(wheel) << err;
  Object* o = MakeBox(canvas, "Steering", {0.5f, 0.5f}, {0, 0}, {400, 400});
  o->GetComponent<UIImage>()->sprite = wheel;
  Image shot = Draw();
  // The light rim crosses the horizontal line through the centre 80% of the way out.
  EXPECT_EQ(InkIn(shot, {399, 179}, {401, 181}, 0.7f), 4);
  EXPECT_TRUE(Black(PixelUp(shot, 320 + 100, 180 + 100))) << "outside the wheel, inside its box";
}

class GuiPanel : public Component {
  KS_COMPONENT(GuiPanel, Component)

public:
  int drawn = 0;
  void OnGUI() override {
    if (!GuiFrameOpen()) return;
    ++drawn;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(320, 180));
    ImGui::Begin("Notifications", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::Button("5 SECONDS", ImVec2(300, 0.2f * 360));
    ImGui::End();
  }
};
void GuiPanel::Reflect(ClassBuilder<GuiPanel>&) {}
KS_DEFINE_COMPONENT(GuiPanel)

TEST_F(UiDrawing, TheGuiPassDrawsWhatOnGuiAsks) {
  auto* panel = engine.CreateObject("NotificationTest")->AddComponent<GuiPanel>();
  Image shot = Draw();
  EXPECT_EQ(panel->drawn, 1);
  // ImGui's button is blue on its dark window, in the window's top-left corner.
  const Vec4 button = PixelUp(shot, 150, 360 - 40);
  EXPECT_GT(button.z, button.x + 0.1f);
  EXPECT_TRUE(Black(PixelUp(shot, 600, 40))) << "nothing outside the window";
  EXPECT_FALSE(GuiFrameOpen()) << "the frame is closed after the pass";
}

TEST(GuiPass, HeadlessRunsOpenNoFrameUnlessAsked) {
  Engine engine;
  UISystem& ui = InstallUI(engine, KS_SOURCE_DIR);
  auto* panel = engine.CreateObject("NotificationTest")->AddComponent<GuiPanel>();
  engine.Frame(1.0 / 60);
  EXPECT_EQ(panel->drawn, 0);
  ui.EnableGuiWithoutRenderer(true);
  engine.Frame(1.0 / 60);
  EXPECT_EQ(panel->drawn, 1);
}

}  // namespace
}  // namespace ks::test
