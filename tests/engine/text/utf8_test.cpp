/*
 * Checks the conversion between UTF-8 and UTF-32 in both directions, for sound, broken and
 * unencodable text.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(Utf8, RoundTripsEveryEncodingLength) {
  const std::u32string text = U"A é Ж ب 燃 \U0001F68C \U0010FFFF";
  EXPECT_EQ(Utf8ToU32(U32ToUtf8(text)), text);
  // Fixed bytes catch a mistake that both converters share, which the round trip would cancel out.
  EXPECT_EQ(U32ToUtf8(U"\u00E9\u20AC\U0001F68C"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x8C");
}

// Each maximal ill-formed subsequence becomes exactly one U+FFFD and decoding resumes at the
// first byte that could start a character.
TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    const char* name;
    std::string in;
    std::u32string out;
  };
  // After ED just 80 to 9F may follow, so ED, A0 and 80 are replaced one by one, while E2 82 is a
  // good start cut short and gives one U+FFFD.
  const Case cases[] = {
      {"lone continuation", "a\x80z", U"a\uFFFDz"},
      {"invalid lead byte", "\xFF\xFE", U"\uFFFD\uFFFD"},
      {"overlong two-byte slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated at end", "ok\xE2\x82", U"ok\uFFFD"},
      {"truncated before ASCII", "\xE2\x82z", U"\uFFFDz"},
      {"truncated four-byte then valid", "\xF0\x9F\x9A\xC3\xA9", U"\uFFFD\u00E9"},
      {"embedded NUL kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToU32(c.in), c.out) << c.name;
  }
}

TEST(Utf8, UnencodableCodePointsBecomeReplacementCharacters) {
  const std::u32string bad = {U'a', char32_t{0xD800}, char32_t{0x110000}, U'b'};
  // The literal is split because b would be read as another hex digit of \xBD.
  EXPECT_EQ(U32ToUtf8(bad), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf8ToU32(""), U"");
  EXPECT_EQ(U32ToUtf8(U""), "");
}

}  // namespace
}  // namespace ks
