// What FontSet::Layout returns: positioned glyph quads with their atlas rectangles, and
// the lines they form. Coordinates are pixels with y down, origin at the top-left of the
// text box (the box is LayoutOptions::maxWidth wide, or the widest line when unlimited).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/glyph_atlas.h"

namespace ks {

enum class TextAlign { Left, Center, Right };

// How a paragraph is ordered. Display-order right-to-left text (what ArabicShaper writes)
// is drawn left to right as given, but wraps from its right end, so the first words stay on
// the first line. Auto: right to left when the paragraph holds Arabic or Hebrew characters.
enum class TextDirection { Auto, LeftToRight, RightToLeft };

struct LayoutOptions {
  float maxWidth = 0;       // box width in pixels; <= 0: unlimited
  bool wrap = true;         // break lines at maxWidth
  TextAlign alignment = TextAlign::Left;
  float lineSpacing = 1.0f; // multiple of the font's line height
  TextDirection direction = TextDirection::Auto;
  // Language of the text ("ja", "zh", "ko", ...). Faces tagged with it are tried first, which
  // picks the regional shapes of Han characters. Empty: "ja" when the text holds kana, "ko"
  // when it holds Hangul, otherwise the chain order.
  std::string language{};
};

struct GlyphKey {
  uint16_t face = 0;
  uint16_t pixelSize = 0;
  uint32_t glyph = 0;  // glyph index inside the face
  bool operator==(const GlyphKey&) const = default;
};

struct PlacedGlyph {
  char32_t codepoint = 0;
  GlyphKey key;
  float x = 0, y = 0, w = 0, h = 0;      // quad, top-left and size
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates in the atlas
  AtlasRect atlas;                        // empty when the glyph could not be stored
  int line = 0;
};

struct TextLine {
  std::size_t firstGlyph = 0, glyphCount = 0;
  float x = 0;         // left edge after alignment
  float width = 0;     // advance width, trailing spaces excluded
  float baseline = 0;  // y of the baseline
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<TextLine> lines;
  float width = 0;   // widest line
  float height = 0;  // lines × line height
  float lineHeight = 0;
  bool missingGlyphs = false;  // some character had no glyph in any face (drawn as a box)
  // Atlas state the texture coordinates refer to; see IsStale.
  uint32_t atlasGeneration = 0;
  int atlasWidth = 0, atlasHeight = 0;

  // The atlas was reset (rectangles point at other glyphs) or grew (coordinates moved)
  // since this layout was made: lay the text out again before drawing it.
  bool IsStale(const GlyphAtlas& atlas) const {
    return atlas.generation() != atlasGeneration || atlas.width() != atlasWidth ||
           atlas.height() != atlasHeight;
  }
};

}  // namespace ks
