#include "engine/text/arabic_shaper.h"

#include <fribidi.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/text/utf8.h"

namespace ks {
namespace {

bool IsArabicLetterBlock(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0x08A0 && c <= 0x08FF);
}

bool IsPresentationForm(char32_t c) {
  return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Characters that only steer bidi or joining and must not reach the glyph row. U+FEFF is
// also what FriBidi leaves in the slot of the alef it folded into a lam-alef ligature.
bool IsInvisibleControl(char32_t c) {
  return c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F || c == 0x061C ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool NeedsShaping(std::u32string_view line) {
  bool rtl = false, base = false;
  for (char32_t c : line) {
    const FriBidiCharType t = fribidi_get_bidi_type(c);
    if (FRIBIDI_IS_LETTER(t) && FRIBIDI_IS_RTL(t)) {
      rtl = true;
      if (!IsPresentationForm(c)) base = true;
    }
    if (IsArabicLetterBlock(c)) base = true;
  }
  return rtl && base;
}

std::u32string ShapeLine(std::u32string_view line) {
  if (!NeedsShaping(line)) return std::u32string(line);
  const auto n = static_cast<FriBidiStrIndex>(line.size());
  std::vector<FriBidiChar> str(line.begin(), line.end());
  std::vector<FriBidiCharType> types(line.size());
  std::vector<FriBidiBracketType> brackets(line.size());
  std::vector<FriBidiLevel> levels(line.size());
  std::vector<FriBidiArabicProp> props(line.size());

  fribidi_get_bidi_types(str.data(), n, types.data());
  fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
  // The texts given to the shaper are Arabic messages: they read right to left even when
  // they open with a Latin letter such as a gear name.
  FriBidiParType base = FRIBIDI_PAR_RTL;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                          levels.data()) == 0) {
    Log::Warning("text: bidi analysis failed for a line of ", line.size(),
                 " characters; shown unshaped");
    return std::u32string(line);
  }
  fribidi_get_joining_types(str.data(), n, props.data());
  fribidi_join_arabic(types.data(), n, levels.data(), props.data());
  fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_SHAPE_ARAB_PRES |
                    FRIBIDI_FLAG_SHAPE_ARAB_LIGA,
                levels.data(), n, props.data(), str.data());
  // Marks stay after their base letter so a left-to-right glyph row draws them over it.
  if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), n, 0, base, levels.data(),
                           str.data(), nullptr) == 0) {
    Log::Warning("text: bidi reordering failed for a line of ", line.size(),
                 " characters; shown unshaped");
    return std::u32string(line);
  }
  std::u32string out;
  out.reserve(line.size());
  for (FriBidiChar c : str) {
    if (!IsInvisibleControl(c)) out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace

std::u32string ArabicShaper::Shape(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(U'\n', start);
    const bool last = end == std::u32string_view::npos;
    if (last) end = text.size();
    std::u32string_view line = text.substr(start, end - start);
    const bool cr = !line.empty() && line.back() == U'\r';
    if (cr) line.remove_suffix(1);
    out += ShapeLine(line);
    if (cr) out.push_back(U'\r');
    if (last) break;
    out.push_back(U'\n');
    start = end + 1;
  }
  return out;
}

std::string ArabicShaper::Shape(std::string_view logicalUtf8) {
  return U32ToUtf8(Shape(Utf8ToU32(logicalUtf8)));
}

}  // namespace ks
