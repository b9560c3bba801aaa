// Arabic shaping: turns logical-order (typed) text into what a left-to-right glyph row must
// show so that Arabic reads joined and right to left. Each letter becomes the presentation
// form of its position (isolated, initial, medial, final; U+FB50–FDFF, U+FE70–FEFF), lam
// followed by alef becomes one ligature, and every line is reordered into display order by
// the Unicode bidirectional algorithm with a right-to-left paragraph: Latin words and
// numbers inside keep their own left-to-right order, brackets are mirrored.
//
// Lines (separated by '\n') are shaped one by one and stay in their order. A line without
// right-to-left letters is returned unchanged, and so is a line that holds presentation forms
// but no Arabic letters: shaping an already shaped text again would reverse it back.
// Text shaped here is one display line per input line; a widget that wraps it must take the
// words from the right end first (FontSet's layout does; see LayoutOptions::direction).
//
// Depends on FriBidi. Pure: no state, safe from any thread. Never throws on malformed UTF-8
// (it becomes U+FFFD).
#pragma once
#include <string>
#include <string_view>

namespace ks {

class ArabicShaper {
public:
  static std::string Shape(std::string_view logicalUtf8);
  static std::u32string Shape(std::u32string_view logical);
};

}  // namespace ks
