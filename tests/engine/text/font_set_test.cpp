/*
 * Drives the font chain from text to placed glyphs and checks which face draws a character, where
 * lines break, where glyphs sit and which atlas pixels they point at. The fixture tests share one
 * FontSet loaded from the shipped manifest; the loading and atlas tests build their own, so a
 * failed load or a tiny atlas does not disturb the shared one. Layouts are compared with their
 * source through the glyphs' code points, which leave out spaces and run left to right on screen.
 * Arabic is therefore shaped into display order first and read back reversed.
 */
#include "engine/text/font_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/text/arabic_shaper.h"
#include "engine/text/char_class.h"
#include "engine/text/utf8.h"
#include "text_test_support.h"

namespace ks {
namespace {

// Faces of the shipped chain, in manifest order.
constexpr uint16_t kSans = 0, kArabic = 1, kChinese = 2, kJapanese = 3;

// One FontSet serves the whole suite, so the faces are opened once and not per test. Whatever one
// test leaves in its atlas is still there for the next, so a test here must not count on a fresh
// atlas or on a particular generation number.
class ShippedFonts : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    fonts_ = new FontSet();
    ASSERT_TRUE(fonts_->LoadManifest(test::ShippedFontManifest()));
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
  }
  static FontSet* fonts_;

  // Code points of one line, left to right on screen.
  static std::u32string LineText(const TextLayout& l, std::size_t line) {
    std::u32string s;
    const TextLine& tl = l.lines[line];
    // firstGlyph and glyphCount mark a half-open range in the glyph array shared by all lines:
    // first 5 with count 3 reads glyphs 5, 6 and 7. A count of 0, as on a blank line, gives an
    // empty string.
    for (std::size_t i = tl.firstGlyph; i < tl.firstGlyph + tl.glyphCount; ++i) s.push_back(l.glyphs[i].codepoint);
    return s;
  }
  // Spaces get no glyph, so a source text must lose its spaces before it can be compared with what
  // LineText returns.
  static std::u32string WithoutSpaces(std::u32string s) {
    s.erase(std::remove(s.begin(), s.end(), U' '), s.end());
    return s;
  }
};
FontSet* ShippedFonts::fonts_ = nullptr;

TEST_F(ShippedFonts, ChainCoversEveryScriptOfTheGame) {
  EXPECT_EQ(fonts_->faceCount(), 4u);
  // The sample mixes Latin, Cyrillic, Arabic presentation forms, Han, kana and full-width
  // punctuation, plus U+FFFD, so losing any one face of the chain shows up here.
  for (char32_t c : std::u32string(U"Aé ıŞğ ЖщЁ ¿ñ € \uFFFD \uFEFC\uFE97\uFB50 燃车齿 補駐 ッーを「（")) {
    EXPECT_TRUE(fonts_->HasGlyph(c)) << "U+" << std::hex << static_cast<uint32_t>(c);
  }
  // A private-use code point that no face carries: HasGlyph must be able to say no, or the loop
  // above would prove nothing.
  EXPECT_FALSE(fonts_->HasGlyph(0x10FFFD));
}

TEST_F(ShippedFonts, WrapsAtSpacesWithinTheWidth) {
  const std::u32string text = U"I am Tolvar, your personal Trainer. I will give you all the instructions you need.";
  const TextLayout l = fonts_->Layout(text, 24, {.maxWidth = 220});
  ASSERT_GT(l.lines.size(), 2u);
  // Walk the text alongside the glyphs: spaces are not drawn, everything else is, in order.
  std::size_t k = 0;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    EXPECT_LE(l.lines[i].width, 220.0f) << "line " << i;
    const std::u32string line = LineText(l, i);
    while (k < text.size() && text[k] == U' ') ++k;
    // The spaces between two lines have just been skipped, so k stands on the first character of
    // this line and k - 1 must be a space. The first line has no break before it and is left out.
    if (i > 0) {
      EXPECT_EQ(text[k - 1], U' ') << "line " << i << " was not broken at a space";
    }
    for (char32_t c : line) {
      while (k < text.size() && text[k] == U' ') ++k;
      ASSERT_LT(k, text.size());
      ASSERT_EQ(text[k], c);
      ++k;
    }
  }
  // Reaching the end proves that no word was dropped after the last line.
  EXPECT_EQ(k, text.size());
  EXPECT_FLOAT_EQ(l.height, l.lineHeight * static_cast<float>(l.lines.size()));
}

TEST_F(ShippedFonts, AlignmentOffsetsEachLineInItsBox) {
  const std::u32string text = U"Your Fuel tank is getting empty. Go to nearby Fuel Station to fill the Fuel";
  const float box = 300;
  const TextLayout left = fonts_->Layout(text, 20, {.maxWidth = box});
  // Alignment must not change the breaking: with equal line and glyph counts, glyph i can be
  // compared directly with glyph i of the left-aligned layout.
  for (TextAlign align : {TextAlign::Center, TextAlign::Right}) {
    const TextLayout l = fonts_->Layout(text, 20, {.maxWidth = box, .alignment = align});
    ASSERT_EQ(l.lines.size(), left.lines.size());
    ASSERT_EQ(l.glyphs.size(), left.glyphs.size());
    for (const TextLine& line : l.lines) {
      const float want = align == TextAlign::Right ? box - line.width : std::floor((box - line.width) / 2);
      EXPECT_FLOAT_EQ(line.x, want);
    }
    for (std::size_t i = 0; i < l.glyphs.size(); ++i) {
      // Glyph positions already include the offset of their line, so the distance to the
      // left-aligned glyph is exactly line.x, while y stays the same.
      EXPECT_FLOAT_EQ(l.glyphs[i].x - left.glyphs[i].x, l.lines[static_cast<std::size_t>(l.glyphs[i].line)].x);
      EXPECT_FLOAT_EQ(l.glyphs[i].y, left.glyphs[i].y);
    }
  }
  // Without a box, lines align within the widest one.
  const TextLayout free = fonts_->Layout(U"Great!\nMax XP Achieved", 20, {.alignment = TextAlign::Right});
  ASSERT_EQ(free.lines.size(), 2u);
  // The second line is the widest and so defines the box: it starts at 0, and the shorter first
  // line is pushed right by the difference in width.
  EXPECT_FLOAT_EQ(free.lines[1].x, 0);
  EXPECT_FLOAT_EQ(free.lines[0].x, free.lines[1].width - free.lines[0].width);
}

TEST_F(ShippedFonts, LineBreaksAndSpacingSetTheBaselines) {
  // CR LF counts as one break and the doubled LF leaves a blank line, which gives four lines:
  // "Now!", "Awesome!", an empty one and "Oh!".
  const TextLayout l = fonts_->Layout(U"Now!\r\nAwesome!\n\nOh!", 16, {.lineSpacing = 1.5f});
  ASSERT_EQ(l.lines.size(), 4u);
  EXPECT_EQ(l.lines[2].glyphCount, 0u);
  const LineMetrics m = fonts_->Metrics(16);
  EXPECT_GT(m.lineHeight, 16.0f);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(l.lines[i].baseline, m.ascender + 1.5f * m.lineHeight * static_cast<float>(i));
  EXPECT_EQ(LineText(l, 1), U"Awesome!");
}

TEST_F(ShippedFonts, JapaneseBreaksBetweenCharactersButKeepsSmallKanaAttached) {
  const std::u32string text = U"燃料を補給するためにギアをP（駐車場）にシフトする";
  const float glyphWidth = fonts_->Layout(U"燃", 24).lines[0].width;
  // Room for five full-width characters and half of a sixth. The half keeps rounding from deciding
  // whether the fifth one fits.
  const TextLayout l = fonts_->Layout(text, 24, {.maxWidth = glyphWidth * 5.5f});
  ASSERT_GT(l.lines.size(), 3u);
  std::u32string joined;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const std::u32string line = LineText(l, i);
    ASSERT_FALSE(line.empty());
    EXPECT_FALSE(text::IsNoStart(line.front())) << "line " << i << " opens with a closing mark";
    EXPECT_FALSE(text::IsNoEnd(line.back())) << "line " << i << " ends with an opening bracket";
    EXPECT_LE(l.lines[i].width, glyphWidth * 5.5f);
    joined += line;
  }
  // The text has no spaces, so the joined lines must equal it exactly; a character lost or doubled
  // at a break would show.
  EXPECT_EQ(joined, text);
}

// Shaped Arabic is display order; wrapped, its first words must stay on the first line,
// read from the right.
TEST_F(ShippedFonts, RightToLeftTextWrapsFromItsRightEnd) {
  const std::u32string shaped = ArabicShaper::Shape(Utf8ToU32("تحويل العتاد إلى P (وقوف السيارات) للتزود بالوقود"));
  const TextLayout l = fonts_->Layout(shaped, 24, {.maxWidth = 180, .alignment = TextAlign::Right});
  ASSERT_GT(l.lines.size(), 1u);
  std::u32string reading;  // right to left, top to bottom
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    std::u32string line = LineText(l, i);
    EXPECT_LE(l.lines[i].width, 180.0f);
    // With right alignment each line ends at the box edge: its offset plus its width is the full
    // 180.
    EXPECT_FLOAT_EQ(l.lines[i].x + l.lines[i].width, 180.0f);
    // A line's glyphs run left to right, so appending them backwards gives the reading order. The
    // lines themselves are already in reading order from top to bottom.
    reading.append(line.rbegin(), line.rend());
  }
  std::u32string want = WithoutSpaces(shaped);
  std::reverse(want.begin(), want.end());
  EXPECT_EQ(reading, want);
  EXPECT_EQ(LineText(l, 0).back(), char32_t{0xFE97});  // the initial teh of the first word
  // The same text on one line keeps the shaper's order untouched.
  EXPECT_EQ(LineText(fonts_->Layout(shaped, 24), 0), WithoutSpaces(shaped));
}

TEST_F(ShippedFonts, LanguageChoosesTheRegionalHanFace) {
  struct Case {
    const char32_t* text;
    const char* language;
    uint16_t face;
  };
  // The same two Han characters exist in both regional faces, so only the language, or kana in the
  // text, can move them from the Chinese face to the Japanese one.
  const Case cases[] = {
      {U"修理", "ja", kJapanese},
      {U"修理", "zh", kChinese},
      {U"修理", "", kChinese},         // chain order
      {U"修理するには", "", kJapanese}, // kana mark the text as Japanese
  };
  for (const Case& c : cases) {
    const TextLayout l = fonts_->Layout(std::u32string_view(c.text), 24, {.language = c.language});
    ASSERT_GE(l.glyphs.size(), 2u);
    EXPECT_EQ(l.glyphs[0].key.face, c.face) << "language '" << c.language << "'";
    EXPECT_EQ(l.glyphs[1].key.face, c.face) << "language '" << c.language << "'";
  }
  EXPECT_EQ(fonts_->Layout(U"Ж\uFEFB", 24).glyphs[0].key.face, kSans);
  // The face is chosen per character: one layout takes the Cyrillic letter from the first face and
  // the lam-alef ligature from the Arabic one.
  EXPECT_EQ(fonts_->Layout(U"Ж\uFEFB", 24).glyphs[1].key.face, kArabic);
}

TEST_F(ShippedFonts, BadInputIsDrawnSafely) {
  Log::SetEcho(false);
  const TextLayout missing = fonts_->Layout(U"a\U0010FFFDb", 20);
  EXPECT_TRUE(missing.missingGlyphs);
  EXPECT_EQ(missing.glyphs.size(), 3u);  // the box stands in for the missing character
  EXPECT_FALSE(fonts_->Layout(U"ab", 20).missingGlyphs);

  struct Case {
    float size;
    float maxWidth;
    float spacing;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each row spoils one setting and keeps the other two ordinary, so a failure points at its
  // cause. Whatever is used in place of the bad value, glyphs must come out and the measures must
  // stay finite.
  const Case cases[] = {{nan, 100, 1}, {0, 100, 1}, {-5, 100, 1}, {1e6f, 100, 1},
                        {20, nan, 1},  {20, -50, 1}, {20, inf, 1}, {20, 100, nan}, {20, 100, -1}};
  for (const Case& c : cases) {
    const TextLayout l = fonts_->Layout(U"Fuel Refilled", c.size, {.maxWidth = c.maxWidth, .lineSpacing = c.spacing});
    EXPECT_FALSE(l.glyphs.empty()) << c.size << " " << c.maxWidth << " " << c.spacing;
    EXPECT_GT(l.lineHeight, 0);
    EXPECT_TRUE(std::isfinite(l.width) && std::isfinite(l.height));
  }
  EXPECT_TRUE(fonts_->Layout(U"", 20).glyphs.empty());
  // Zero-width space, right-to-left mark, byte order mark and tab place no glyph, not even the box
  // for missing characters.
  EXPECT_EQ(fonts_->Layout(U"\u200B\u200F\uFEFF\t", 20).glyphs.size(), 0u);
  Log::SetEcho(true);
}

TEST(FontSet, LoadingSkipsFacesThatDoNotOpen) {
  Log::SetEcho(false);
  Log::Clear();
  FontSet none;
  EXPECT_FALSE(none.Load(std::vector<std::filesystem::path>{"/nonexistent/font.ttf"}));
  EXPECT_TRUE(Log::Contains("/nonexistent/font.ttf"));
  EXPECT_TRUE(none.Layout(U"text", 20).glyphs.empty());
  EXPECT_FALSE(none.HasGlyph(U'a'));
  // Not a font at all.
  EXPECT_FALSE(none.Load(std::vector<std::filesystem::path>{test::ShippedFontManifest()}));

  FontSet some;
  // The broken face comes first, so this shows that loading carries on after a failure. faceCount
  // counts the faces that opened, here 1 of 2.
  EXPECT_TRUE(some.Load(std::vector<FontFace>{{"/nonexistent/font.ttf", 0, ""},
                                              {test::ShippedFontManifest().parent_path() / "NotoSans-Subset.ttf", 0, ""}}));
  EXPECT_EQ(some.faceCount(), 1u);
  EXPECT_TRUE(some.HasGlyph(U'Ж'));
  Log::SetEcho(true);
}

TEST(FontManifest, BadLinesFailTheWholeFileNamingTheLine) {
  Log::SetEcho(false);
  struct Case {
    const char* text;
    const char* message;
  };
  const Case bad[] = {
      {"a.ttf\nb.ttf face=x\n", "fonts.txt:2: face"},
      {"a.ttf face=256\n", "fonts.txt:1: face"},
      {"a.ttf face=-1\n", "fonts.txt:1: face"},
      {"a.ttf lang=\n", "fonts.txt:1: lang"},
      {"a.ttf lang=JA\n", "fonts.txt:1: lang"},
      {"a.ttf size=12\n", "fonts.txt:1: unknown setting 'size=12'"},
      {"# only comments\n\n", "lists no font face"},
  };
  for (const Case& c : bad) {
    Log::Clear();
    EXPECT_FALSE(ParseFontManifest(c.text, "fonts.txt", "/f")) << c.text;
    EXPECT_TRUE(Log::Contains(c.message)) << c.text;
  }
  // Relative font paths are joined to the directory given as the last argument, and a comment may
  // follow the settings on the same line.
  const auto good = ParseFontManifest("# chain\na.ttf\nb.ttc face=2 lang=zh-Hant  # comment\n", "fonts.txt", "/f");
  ASSERT_TRUE(good);
  ASSERT_EQ(good->size(), 2u);
  EXPECT_EQ((*good)[0].path, std::filesystem::path("/f/a.ttf"));
  EXPECT_EQ((*good)[1].faceIndex, 2);
  EXPECT_EQ((*good)[1].language, "zh-Hant");
  EXPECT_FALSE(ReadFontManifest("/nonexistent/fonts.txt"));
  Log::SetEcho(true);
}

// A small atlas that must grow and reset many times while every text of the game is laid
// out at many sizes; the newest layout must always point at its own glyphs.
TEST(FontSetAtlas, FillingAcrossSizesStaysInBoundsAndCurrent) {
  Log::SetEcho(false);
  FontSet fonts(64, 256);
  ASSERT_TRUE(fonts.LoadManifest(test::ShippedFontManifest()));
  const auto texts = test::GameTexts();
  ASSERT_FALSE(texts.empty());
  int layouts = 0;
  // Five sizes, 8, 24, 40, 56 and 72, multiply the distinct glyphs until they cannot all fit in
  // 256 by 256.
  for (float size = 8; size <= 72; size += 16) {
    for (const auto& t : texts) {
      const TextLayout l = fonts.Layout(ArabicShaper::Shape(t.text), size, {.maxWidth = 400});
      ++layouts;
      // The check comes straight after the layout, because a later one may reset the atlas and
      // make the rectangles of this one stale.
      EXPECT_FALSE(l.IsStale(fonts.atlas()));
      const GlyphAtlas& a = fonts.atlas();
      for (const PlacedGlyph& g : l.glyphs) {
        // Glyphs without a bitmap own no rectangle, so there are no bounds to check.
        if (g.atlas.empty()) continue;
        ASSERT_TRUE(g.atlas.x >= 0 && g.atlas.y >= 0 && g.atlas.x + g.atlas.w <= a.width() &&
                    g.atlas.y + g.atlas.h <= a.height());
        ASSERT_GE(g.u0, 0.0f);
        ASSERT_LE(g.u1, 1.0f);
        ASSERT_LE(g.v1, 1.0f);
      }
    }
  }
  // The generation goes up with each reset; at 0 the loop above would have tested growth alone.
  EXPECT_GT(fonts.atlas().generation(), 0u) << "the test should have filled the atlas";
  // After all the resets a fresh layout's rectangles hold its own glyphs' ink.
  const TextLayout l = fonts.Layout(U"Kraftstoff 燃料", 40);
  ASSERT_FALSE(l.glyphs.empty());
  for (const PlacedGlyph& g : l.glyphs) {
    ASSERT_FALSE(g.atlas.empty());
    EXPECT_EQ(g.atlas.w, static_cast<int>(g.w));
    int ink = 0;
    for (int y = 0; y < g.atlas.h; ++y) {
      // Sums the coverage inside the glyph's own rectangle. A sum of 0 would mean that it points
      // at blank atlas space.
      for (int x = 0; x < g.atlas.w; ++x) ink += fonts.atlas().pixels()[(g.atlas.y + y) * fonts.atlas().width() + g.atlas.x + x];
    }
    EXPECT_GT(ink, 0) << "U+" << std::hex << static_cast<uint32_t>(g.codepoint);
  }
  EXPECT_GT(layouts, 100);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace ks
