// Greedy line breaking of one paragraph, given each character's advance. Breaks after
// spaces, after a hyphen inside a word, after a zero-width space, and between CJK
// characters (keeping closing punctuation off a line's start and opening brackets off its
// end); a word wider than the line is broken between characters. Works on reading order:
// right-to-left display text is reversed before and after (FontSet does that).
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace ks::text {

struct LineSpan {
  std::size_t begin = 0, end = 0;  // characters [begin, end); trailing spaces excluded
  float width = 0;                 // sum of the advances in [begin, end)
};

// maxWidth <= 0 or not finite: no wrapping, one line. Spaces at the start of a wrapped line
// are dropped; the paragraph's own leading spaces are kept.
std::vector<LineSpan> BreakLines(std::u32string_view text, const std::vector<float>& advances,
                                 float maxWidth);

}  // namespace ks::text
