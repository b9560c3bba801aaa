// Character classes the layout needs: where lines may break, which characters take no room,
// which mark right-to-left display text, which are CJK. A small hand-kept subset of the
// Unicode line-breaking classes, enough for the game's ten languages.
#pragma once
#include <string_view>

namespace ks::text {

inline bool IsHan(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F);
}
inline bool IsKana(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
         (c >= 0xFF66 && c <= 0xFF9F);
}
inline bool IsHangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0x3130 && c <= 0x318F);
}
// Ideographic-like: a line may break before and after it.
inline bool IsCjk(char32_t c) {
  return IsHan(c) || IsKana(c) || IsHangul(c) || (c >= 0x3000 && c <= 0x303F) ||
         (c >= 0xFF01 && c <= 0xFF60);
}

// Spaces a line may break after; they hang at the line's end and take no width there.
inline bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Characters that take no room and draw nothing: controls, zero-width and bidi marks,
// soft hyphen, variation selectors.
inline bool IsInvisible(char32_t c) {
  return (c < 0x20 && c != U'\t') || c == 0x7F || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0x061C;
}

// Text that only right-to-left scripts produce; a paragraph holding one is display-order
// right-to-left text (as the Arabic shaper writes it).
inline bool IsRightToLeft(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFC);
}

// A paragraph in display-order right-to-left text: one that holds such a character. It reads
// from its end.
inline bool IsRightToLeftParagraph(std::u32string_view paragraph) {
  for (char32_t c : paragraph)
    if (IsRightToLeft(c)) return true;
  return false;
}

// May not start a line (closing punctuation, small kana, prolonged sound mark).
inline bool IsNoStart(char32_t c) {
  switch (c) {
    case U'!': case U'?': case U',': case U'.': case U':': case U';': case U')': case U']':
    case U'}': case 0x3001: case 0x3002: case 0x3009: case 0x300B: case 0x300D: case 0x300F:
    case 0x3011: case 0x3015: case 0x3017: case 0x3019: case 0x301B: case 0x301F: case 0x30FB:
    case 0x30FC: case 0x3005: case 0x309D: case 0x309E: case 0x30FD: case 0x30FE: case 0xFF01:
    case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F: case 0xFF3D:
    case 0xFF5D: case 0xFF61: case 0xFF63: case 0xFF64:
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083:
    case 0x3085: case 0x3087: case 0x308E: case 0x3095: case 0x3096:
    case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3: case 0x30E3:
    case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:
      return true;
    default:
      return false;
  }
}

// May not end a line (opening brackets).
inline bool IsNoEnd(char32_t c) {
  switch (c) {
    case U'(': case U'[': case U'{': case 0x3008: case 0x300A: case 0x300C: case 0x300E:
    case 0x3010: case 0x3014: case 0x3016: case 0x3018: case 0x301A: case 0x301D: case 0xFF08:
    case 0xFF3B: case 0xFF5B: case 0xFF62:
      return true;
    default:
      return false;
  }
}

}  // namespace ks::text
