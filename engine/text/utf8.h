// UTF-8 <-> UTF-32 conversion for text that comes from files, preferences and the network.
// Malformed input never throws or stops the conversion: each maximal ill-formed subsequence
// becomes one U+FFFD, as Unicode recommends, so one bad byte costs one character.
#pragma once
#include <string>
#include <string_view>

namespace ks {

inline constexpr char32_t kReplacementChar = 0xFFFD;

std::u32string Utf8ToU32(std::string_view utf8);
// Surrogates and values above U+10FFFF are written as U+FFFD.
std::string U32ToUtf8(std::u32string_view text);

}  // namespace ks
