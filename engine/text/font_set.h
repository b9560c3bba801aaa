// Text module (engine/text): fonts, glyph atlas, line layout and the Arabic shaper.
// Depends on ks_core (log), FreeType and FriBidi. Never touches GL (the renderer uploads
// the atlas), never reads the game's state, keeps no global state: every FontSet owns its
// FreeType library, faces and atlas. Not thread-safe; use a FontSet from one thread.
//
// FontSet: a fallback chain of font faces. Each character is drawn with the first face that
// has a glyph for it (faces tagged with the text's language first). Glyphs are rasterized on
// demand into the set's GlyphAtlas, keyed by (face, glyph index, pixel size). One glyph per
// code point, no shaping engine: Arabic must come through ArabicShaper first.
#pragma once
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/text/font_manifest.h"
#include "engine/text/glyph_atlas.h"
#include "engine/text/text_layout.h"

namespace ks {

struct LineMetrics {
  float ascender = 0;   // baseline below the line's top
  float descender = 0;  // negative: below the baseline
  float lineHeight = 0; // baseline to baseline at line spacing 1
};

class FontSet {
public:
  // Pixel sizes outside this range are clamped (with a log line).
  static constexpr int kMinPixelSize = 1;
  static constexpr int kMaxPixelSize = 256;

  explicit FontSet(int atlasSize = 512, int atlasMaxSize = 4096);
  ~FontSet();
  FontSet(FontSet&&) noexcept;
  FontSet& operator=(FontSet&&) noexcept;
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Adds faces to the chain in order. A face that cannot be opened is logged and skipped.
  // Returns false when none of them opened.
  bool Load(const std::vector<FontFace>& faces);
  bool Load(const std::vector<std::filesystem::path>& files);
  // Loads the chain listed in a manifest file (assets/fonts/fonts.txt).
  bool LoadManifest(const std::filesystem::path& manifest);
  std::size_t faceCount() const;

  // Some face of the chain has a glyph for the character.
  bool HasGlyph(char32_t c) const;

  // Lines broken at '\n' and, when options.wrap and maxWidth > 0, at the box width.
  TextLayout Layout(std::u32string_view text, float pixelSize, const LayoutOptions& options = {});
  TextLayout Layout(std::string_view utf8, float pixelSize, const LayoutOptions& options = {});
  // Metrics of the chain's first face.
  LineMetrics Metrics(float pixelSize);

  GlyphAtlas& atlas();
  const GlyphAtlas& atlas() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ks
