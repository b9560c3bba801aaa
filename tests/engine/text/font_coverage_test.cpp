// Every character of every player-facing text, in the form it reaches the screen (Arabic
// shaped), has a glyph in the shipped subset fonts. Fails when a text was added without
// rerunning the font subset tool (cmake --build <dir> --target ks_fonts).
#include <gtest/gtest.h>

#include "engine/text/arabic_shaper.h"
#include "engine/text/char_class.h"
#include "engine/text/font_set.h"
#include "engine/text/utf8.h"
#include "text_test_support.h"

namespace ks {
namespace {

// Letters of the game's scripts. String literals found in code may be log lines with
// arbitrary symbols; what a translation adds there is letters.
bool IsScriptLetter(char32_t c) {
  return (c >= 0xC0 && c <= 0x24F) || (c >= 0x400 && c <= 0x4FF) || (c >= 0x600 && c <= 0x6FF) ||
         (c >= 0xFB50 && c <= 0xFEFC) || text::IsCjk(c);
}

TEST(FontCoverage, ShippedFontsHaveEveryCharacterOfTheGameTexts) {
  FontSet fonts;
  ASSERT_TRUE(fonts.LoadManifest(test::ShippedFontManifest()));
  const std::vector<test::GameText> texts = test::GameTexts();
  // The ten languages of the message tables are all present.
  for (const char* lang : {"en", "ru", "es", "fr", "zh", "ar", "pt", "tr", "ja", "de"}) {
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.language == lang; }))
        << "no texts for " << lang;
  }
  int checked = 0;
  for (const test::GameText& t : texts) {
    // What the screen gets: the shaper leaves every non-Arabic text as it is.
    const std::u32string shown = ArabicShaper::Shape(Utf8ToU32(t.text));
    for (char32_t c : shown) {
      if (text::IsInvisible(c) || c == U' ') continue;
      if (t.language.empty() && !IsScriptLetter(c)) continue;  // found in code, not a letter
      ++checked;
      EXPECT_TRUE(fonts.HasGlyph(c)) << t.origin << ": no glyph for U+" << std::hex
                                     << static_cast<uint32_t>(c) << " in \"" << t.text << "\"";
    }
    if (t.language == "ar") {
      EXPECT_NE(shown, Utf8ToU32(t.text)) << t.origin << " was not shaped";
    }
  }
  EXPECT_GT(checked, 1000);
}

// The scan of the game's code must find the texts and skip comments, or the check above
// silently covers less.
TEST(FontCoverage, CodeScanFindsLiteralsAndSkipsComments) {
  const std::string source =
      "// \"comment Ж\"\n"
      "auto a = \"Топливо\"; /* \"блок\"\n */ char q = '\"'; auto r = R\"x(燃料 \"q\")x\";\n"
      "auto b = u8\"نقيب\" \"esc\\\"aped\";\n";
  const std::vector<std::pair<int, std::string>> want = {
      {2, "Топливо"}, {3, "燃料 \"q\""}, {4, "نقيب"}, {4, "esc\\\"aped"}};
  EXPECT_EQ(test::StringLiterals(source), want);
}

}  // namespace
}  // namespace ks
