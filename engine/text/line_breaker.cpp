/*
 * Wraps one paragraph by walking its characters once, remembering the latest legal break and
 * cutting there when a visible character would overflow. Each finished span is trimmed and
 * measured as it is emitted, and the scan resumes from the cut with its running width summed
 * afresh.
 */
#include "engine/text/line_breaker.h"

#include <algorithm>
#include <cmath>

#include "engine/text/char_class.h"

namespace ks::text {
namespace {

bool IsWordChar(char32_t c) { return !IsBreakSpace(c) && !IsCjk(c) && c > 0x40; }

bool CanBreakBefore(std::u32string_view t, std::size_t i) {
  const char32_t prev = t[i - 1], c = t[i];
  if (IsBreakSpace(c)) return false;
  if (IsBreakSpace(prev) || prev == 0x200B) return true;
  // Digits fail IsWordChar (they lie below 0x40), so "3-5" stays whole while "well-known" may
  // break before the k.
  if (prev == U'-' && i >= 2 && IsWordChar(t[i - 2]) && IsWordChar(c)) return true;
  if ((IsCjk(c) || IsCjk(prev)) && !IsNoStart(c) && !IsNoEnd(prev)) return true;
  return false;
}

LineSpan Trimmed(std::u32string_view t, const std::vector<float>& adv, std::size_t b,
                 std::size_t e) {
  while (e > b && IsBreakSpace(t[e - 1])) --e;
  float w = 0;
  for (std::size_t k = b; k < e; ++k) w += adv[k];
  return {b, e, w};
}

}  // namespace

std::vector<LineSpan> BreakLines(std::u32string_view text, const std::vector<float>& adv,
                                 float maxWidth) {
  std::vector<LineSpan> lines;
  const std::size_t n = std::min(text.size(), adv.size());
  // The negated test also sends a NaN width down the single-line path.
  if (!(maxWidth > 0) || !std::isfinite(maxWidth)) {
    lines.push_back(Trimmed(text, adv, 0, n));
    return lines;
  }
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t start = 0, lastBreak = kNone;
  float width = 0;  // advances of [start, i)
  for (std::size_t i = 0; i < n; ++i) {
    if (i > start && CanBreakBefore(text, i)) lastBreak = i;
    // Spaces may hang past the edge; only visible characters force a break.
    while (!IsBreakSpace(text[i]) && i > start && width + adv[i] > maxWidth) {
      // With advances of 10 and maxWidth 35, "ab cd" overflows at c: the cut is 3, and the line
      // trims to [0, 2), width 20. If the remainder is still too wide, lastBreak is now unset, so
      // the next pass cuts at i itself. The i > start test ends the loop and leaves an oversized
      // character on a line of its own.
      const std::size_t cut = lastBreak != kNone ? lastBreak : i;
      lines.push_back(Trimmed(text, adv, start, cut));
      start = cut;
      // A wrapped line does not open with the spaces it was broken at.
      while (start < i && IsBreakSpace(text[start])) ++start;
      lastBreak = kNone;
      width = 0;
      for (std::size_t k = start; k < i; ++k) width += adv[k];
    }
    width += adv[i];
  }
  // Runs for empty text too, so the caller gets at least one line.
  lines.push_back(Trimmed(text, adv, start, n));
  return lines;
}

}  // namespace ks::text
