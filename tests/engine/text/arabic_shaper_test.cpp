#include "engine/text/arabic_shaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/text/utf8.h"

namespace ks {
namespace {

std::u32string Shape(std::u32string_view s) { return ArabicShaper::Shape(s); }

std::string Hex(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) out += Cat(std::hex, static_cast<uint32_t>(c), ' ');
  return out;
}

// Expected presentation forms, written in display order (left to right on screen), so the
// logical word's first letter is the last code point.
TEST(ArabicShaper, JoiningFormsAndLigaturesInDisplayOrder) {
  struct Case {
    const char* word;  // logical order, as typed
    std::u32string display;
  };
  const Case cases[] = {
      // alef isolated, lam initial, waw final, qaf initial, waw final, dal isolated
      {"الوقود", {0xFEA9, 0xFEEE, 0xFED7, 0xFEEE, 0xFEDF, 0xFE8D}},
      // teh initial, ain medial, beh medial, yeh-hamza medial, teh medial, heh final
      {"تعبئته", {0xFEEA, 0xFE98, 0xFE8C, 0xFE92, 0xFECC, 0xFE97}},
      // lam + alef after a medial meem: the final lam-alef ligature, then zain and meem isolated
      {"الملازم", {0xFEE1, 0xFEAF, 0xFEFC, 0xFEE4, 0xFEDF, 0xFE8D}},
      // a lone lam-alef at the start of a word is the isolated ligature
      {"لا", {0xFEFB}},
      // a single letter is isolated
      {"ب", {0xFE8F}},
      // noon initial, qaf medial, yeh medial, beh final
      {"نقيب", {0xFE90, 0xFEF4, 0xFED8, 0xFEE7}},
  };
  for (const Case& c : cases) {
    const std::u32string got = Shape(Utf8ToU32(c.word));
    EXPECT_EQ(got, c.display) << c.word << " gave " << Hex(got);
  }
}

TEST(ArabicShaper, WordsOfALineAreReversedAndSpacesKept) {
  // "تمر عبر": the second word is shown first (leftmost).
  const std::u32string got = Shape(Utf8ToU32("تمر عبر"));
  const std::u32string first = Shape(Utf8ToU32("عبر"));
  const std::u32string second = Shape(Utf8ToU32("تمر"));
  EXPECT_EQ(got, first + U" " + second);
}

// Latin letters and numbers inside an Arabic line keep their own order, brackets are
// mirrored so they still open towards the enclosed words.
TEST(ArabicShaper, MixedLatinDigitsAndBracketsAreOrderedForRightToLeftReading) {
  const std::u32string got = Shape(Utf8ToU32("تحويل العتاد إلى P (وقوف السيارات) للتزود بالوقود"));
  ASSERT_FALSE(got.empty());
  // The line's last logical word is drawn leftmost; its first word rightmost.
  const std::u32string last = Shape(Utf8ToU32("بالوقود"));
  const std::u32string first = Shape(Utf8ToU32("تحويل"));
  EXPECT_EQ(got.substr(0, last.size()), last) << Hex(got);
  EXPECT_EQ(got.substr(got.size() - first.size()), first) << Hex(got);
  // P sits between the bracketed words (to its left) and "إلى" (to its right).
  const std::size_t p = got.find(U'P');
  const std::size_t open = got.find(U'('), close = got.find(U')');
  ASSERT_NE(p, std::u32string::npos);
  ASSERT_NE(open, std::u32string::npos);
  ASSERT_NE(close, std::u32string::npos);
  EXPECT_LT(open, close);
  EXPECT_LT(close, p);
  EXPECT_NE(got.find(Shape(Utf8ToU32("إلى")), p), std::u32string::npos);
  // Numbers read left to right inside right-to-left text.
  const std::u32string withNumber = Shape(Utf8ToU32("الوقود 120 لتر"));
  EXPECT_NE(withNumber.find(U"120"), std::u32string::npos) << Hex(withNumber);
  EXPECT_EQ(withNumber.substr(0, Shape(Utf8ToU32("لتر")).size()), Shape(Utf8ToU32("لتر")));
}

TEST(ArabicShaper, EachLineIsShapedOnItsOwnAndKeepsItsPlace) {
  const std::u32string got = Shape(Utf8ToU32("نقيب\nمتدرب\r\nOK"));
  EXPECT_EQ(got, Shape(Utf8ToU32("نقيب")) + U"\n" + Shape(Utf8ToU32("متدرب")) + U"\r\nOK");
}

TEST(ArabicShaper, TextWithoutArabicPassesThroughUnchanged) {
  const char* texts[] = {
      "", "Fuel Refilled", "Pass through the check point.", "Le carburant a été rempli",
      "Топливо заправлено", "Yakıt Yeniden Dolum", "燃油加注", "チェックポイントを通過する",
      "(1) 2, 3!", "line one\nline two\n", " "};
  for (const char* t : texts) EXPECT_EQ(ArabicShaper::Shape(std::string_view(t)), t);
}

// Shaped text stored in a static and handed to the shaper again must not flip back into
// logical order.
TEST(ArabicShaper, ShapingShapedTextChangesNothing) {
  const char* texts[] = {"الوقود المعاد تعبئته", "تمر عبر نقطة التفتيش",
                         "تحويل العتاد إلى P (وقوف السيارات) للحصول على إصلاح", "الطائر الملازم"};
  for (const char* t : texts) {
    const std::string once = ArabicShaper::Shape(std::string_view(t));
    EXPECT_NE(once, t);
    EXPECT_EQ(ArabicShaper::Shape(once), once) << t;
  }
}

TEST(ArabicShaper, InvalidUtf8IsReplacedNotFatal) {
  const std::string broken = "\xD8" "ب\xFF" "ب\xE2\x82";
  const std::u32string got = Utf8ToU32(ArabicShaper::Shape(broken));
  EXPECT_EQ(std::count(got.begin(), got.end(), kReplacementChar), 3);
  // The replacement character does not join: both behs stand isolated.
  EXPECT_EQ(std::count(got.begin(), got.end(), char32_t{0xFE8F}), 2);
  EXPECT_EQ(ArabicShaper::Shape(std::string_view("\xFF")), "\xEF\xBF\xBD");
}

// Every Arabic text of the game's message tables comes out as presentation forms only,
// with no bidi controls or the filler FriBidi leaves where a ligature swallowed an alef.
TEST(ArabicShaper, GameTextsBecomePresentationFormsOnly) {
  const char* texts[] = {
      "الوقود المعاد تعبئته", "تمر عبر نقطة التفتيش",
      "تحويل العتاد إلى P (وقوف السيارات) للتزود بالوقود",
      "تحويل العتاد إلى P (وقوف السيارات) للحصول على إصلاح", "متدرب", "نقيب", "الطائر الملازم"};
  for (const char* t : texts) {
    const std::u32string got = Shape(Utf8ToU32(t));
    for (char32_t c : got) {
      const bool presentation = (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
      const bool latin = c < 0x80;
      EXPECT_TRUE(presentation || latin) << t << ": U+" << std::hex << static_cast<uint32_t>(c);
    }
  }
}

}  // namespace
}  // namespace ks
