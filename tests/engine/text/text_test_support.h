// Helpers of the text tests: the game's texts, the shipped font chain, drawing a layout
// into a grey canvas and writing it as PNG.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/font_set.h"

namespace ks::test {

std::filesystem::path SourceDir();
std::filesystem::path ShippedFontManifest();

struct GameText {
  std::string origin;    // file:line
  std::string language;  // from the file name; empty for string literals found in code
  std::string text;      // UTF-8, Arabic in logical order
};
// Every line of assets/text/charset_sources/*.txt, and every string literal with non-ASCII
// text in the game's code and scene data (game/, scenes/), the same places the font subset
// tool reads.
std::vector<GameText> GameTexts();
// String literals of C++ (and JSON) text, comments skipped, as (line, contents).
std::vector<std::pair<int, std::string>> StringLiterals(const std::string& source);

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // coverage 0..255, rows top-down
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
// Copies each glyph's atlas pixels to its quad, shifted by (x, y). Glyphs are never scaled.
void Draw(Canvas& canvas, const TextLayout& layout, const GlyphAtlas& atlas, int x, int y);
// Dark text on white; returns false (with the reason logged) on failure.
bool WritePng(const std::filesystem::path& file, const Canvas& canvas);

}  // namespace ks::test
