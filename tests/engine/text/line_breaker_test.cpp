#include "engine/text/line_breaker.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/text/utf8.h"

namespace ks::text {
namespace {

// Every character 10 px wide, so widths count characters.
std::vector<std::string> Break(std::string_view utf8, float maxWidth) {
  const std::u32string t = Utf8ToU32(utf8);
  const std::vector<float> adv(t.size(), 10.0f);
  std::vector<std::string> out;
  for (const LineSpan& s : BreakLines(t, adv, maxWidth)) {
    EXPECT_FLOAT_EQ(s.width, 10.0f * static_cast<float>(s.end - s.begin));
    out.push_back(U32ToUtf8(std::u32string_view(t).substr(s.begin, s.end - s.begin)));
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(LineBreaker, BreaksWhereTheLanguagesAllowIt) {
  struct Case {
    const char* name;
    const char* text;
    float maxWidth;
    Lines lines;
  };
  const Case cases[] = {
      {"fits", "Fuel Refilled", 200, {"Fuel Refilled"}},
      {"unlimited", "Fuel Refilled", 0, {"Fuel Refilled"}},
      {"at spaces", "Press Down Button to Land.", 120, {"Press Down", "Button to", "Land."}},
      {"spaces hang at the edge", "ab   cd", 30, {"ab", "cd"}},
      {"exact fit", "abc def", 30, {"abc", "def"}},
      {"long word broken between characters", "Checkpoints", 40, {"Chec", "kpoi", "nts"}},
      {"leading spaces of the paragraph kept", "  ab cd", 40, {"  ab", "cd"}},
      {"after a hyphen", "контрольно-пропускной", 120, {"контрольно-", "пропускной"}},
      {"between CJK characters", "通过检查点", 30, {"通过检", "查点"}},
      // Small kana, the full stop and closing brackets may not open a line, so the character
      // before them moves down too; an opening bracket may not end a line.
      {"small kana stays with its syllable", "フライングキャプテン", 60, {"フライング", "キャプテン"}},
      {"full stop stays with its word", "通過する。", 40, {"通過す", "る。"}},
      {"brackets stay with their words", "到P（停车）加油", 30, {"到P", "（停", "车）加", "油"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Break(c.text, c.maxWidth), c.lines) << c.name;
  }
}

TEST(LineBreaker, DegenerateInputsGiveOneLineAndNeverLoop) {
  EXPECT_EQ(Break("", 50), Lines{""});
  EXPECT_EQ(Break("   ", 10), Lines{""});
  // Narrower than one character: each character on its own line.
  EXPECT_EQ(Break("abc", 5), (Lines{"a", "b", "c"}));
  const std::u32string t = U"abc";
  EXPECT_EQ(BreakLines(t, {10, 10, 10}, std::numeric_limits<float>::infinity()).size(), 1u);
  EXPECT_EQ(BreakLines(t, {10, 10, 10}, std::numeric_limits<float>::quiet_NaN()).size(), 1u);
}

}  // namespace
}  // namespace ks::text
