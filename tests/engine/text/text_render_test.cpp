// Draws laid-out text into a CPU canvas: Arabic must come out joined, and every language's
// sample is written to <build>/text_samples.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/text/arabic_shaper.h"
#include "engine/text/font_set.h"
#include "engine/text/utf8.h"
#include "text_test_support.h"

namespace ks {
namespace {

// Columns without ink between the first and the last inked column.
int GapColumns(const test::Canvas& c) {
  std::vector<bool> ink(static_cast<std::size_t>(c.width), false);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.at(x, y) > 96) ink[static_cast<std::size_t>(x)] = true;
    }
  }
  const auto first = std::find(ink.begin(), ink.end(), true);
  const auto last = std::find(ink.rbegin(), ink.rend(), true).base();
  return first < last ? static_cast<int>(std::count(first, last, false)) : 0;
}

TEST(TextRender, ShapedArabicIsOneConnectedStroke) {
  FontSet fonts;
  ASSERT_TRUE(fonts.LoadManifest(test::ShippedFontManifest()));
  auto gaps = [&](std::u32string_view text) {
    const TextLayout l = fonts.Layout(text, 48);
    test::Canvas c(static_cast<int>(l.width) + 40, static_cast<int>(l.height) + 20);
    test::Draw(c, l, fonts.atlas(), 20, 10);
    return GapColumns(c);
  };
  // "تعبئته": every letter joins its neighbours.
  const std::u32string logical = Utf8ToU32("تعبئته");
  EXPECT_EQ(gaps(ArabicShaper::Shape(logical)), 0);
  // The same letters unshaped, merely reversed, stand apart: the check can see a gap.
  const std::u32string unjoined(logical.rbegin(), logical.rend());
  EXPECT_GT(gaps(unjoined), 0);
}

TEST(TextRender, WritesSamplesOfEveryLanguage) {
  FontSet fonts;
  ASSERT_TRUE(fonts.LoadManifest(test::ShippedFontManifest()));
  struct Sample {
    const char* text;
    const char* language;
  };
  const Sample samples[] = {
      {"en  Pass through the check point.  Hello Trainee!", "en"},
      {"ru  Пройдите через контрольно-пропускной пункт", "ru"},
      {"es  Cambie el engranaje a P (Estacionamiento) para reabastecer", "es"},
      {"fr  Le carburant a été rempli", "fr"},
      {"zh  燃油加注  将齿轮换到P（停车）以进行修理  飞行队长", "zh"},
      {"الوقود المعاد تعبئته", "ar"},
      {"تحويل العتاد إلى P (وقوف السيارات) للتزود بالوقود", "ar"},
      {"pt  Passe pelo ponto de verificação  Voar capitão", "pt"},
      {"tr  Yakıt ikmal etmek için dişliyi P (Park etme) konumuna getirin.  Uçan Yüzbaşı", "tr"},
      {"ja  燃料を補給するためにギアをP（駐車場）にシフトする  「フライングキャプテン」", "ja"},
      {"de  Umschalten des Getriebes auf P (Parken), um repariert zu werden  Kapitän", "de"},
  };
  const int width = 1100;
  test::Canvas canvas(width, 760);
  int y = 10;
  for (const Sample& s : samples) {
    const std::string shown = ArabicShaper::Shape(std::string_view(s.text));
    const bool rtl = std::string_view(s.language) == "ar";
    const TextLayout l = fonts.Layout(shown, 24,
                                      {.maxWidth = static_cast<float>(width - 20),
                                       .alignment = rtl ? TextAlign::Right : TextAlign::Left,
                                       .language = s.language});
    EXPECT_FALSE(l.missingGlyphs) << s.text;
    test::Draw(canvas, l, fonts.atlas(), 10, y);
    y += static_cast<int>(l.height) + 4;
  }
  // Wrapped in narrow boxes: right-to-left from its right end, Japanese between characters.
  const std::string arabic = ArabicShaper::Shape(std::string_view("تحويل العتاد إلى P (وقوف السيارات) للحصول على إصلاح"));
  const TextLayout ar = fonts.Layout(arabic, 28, {.maxWidth = 300, .alignment = TextAlign::Right});
  test::Draw(canvas, ar, fonts.atlas(), width - 310, y + 10);
  const TextLayout ja = fonts.Layout(std::string_view("修理するにはギアをP（駐車場）に移動します"), 28,
                                     {.maxWidth = 300, .alignment = TextAlign::Center});
  test::Draw(canvas, ja, fonts.atlas(), 10, y + 10);
  y += static_cast<int>(std::max(ar.height, ja.height)) + 20;

  // Korean has no game text yet, so the shipped fonts carry no Hangul; the full system
  // collection shows that the chain draws it once a Korean face is listed.
  const std::filesystem::path cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  if (std::filesystem::exists(cjk)) {
    FontSet system;
    ASSERT_TRUE(system.Load(std::vector<FontFace>{
        {test::ShippedFontManifest().parent_path() / "NotoSans-Subset.ttf", 0, ""}, {cjk, 1, "ko"}}));
    const TextLayout ko = system.Layout(std::string_view("ko  연료 보충  검문소를 통과하세요"), 24);
    EXPECT_FALSE(ko.missingGlyphs);
    test::Draw(canvas, ko, system.atlas(), 10, y);
    y += static_cast<int>(ko.height);
  }
  ASSERT_LE(y, canvas.height);
  const std::filesystem::path out = std::filesystem::path(KS_BINARY_DIR) / "text_samples.png";
  EXPECT_TRUE(test::WritePng(out, canvas));
  EXPECT_GT(std::filesystem::file_size(out), 1000u);
}

}  // namespace
}  // namespace ks
