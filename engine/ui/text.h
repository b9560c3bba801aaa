// UIText (registered as "Text"): a string drawn inside the element's rectangle through the
// engine's font chain (engine/text). The string field is named `text`, as the harness reads
// it. Arabic must arrive already shaped (ArabicShaper); display-order right-to-left lines
// wrap from their right end. `language` picks the regional glyph shapes of Han characters.
// Without fonts (headless runs) a text lays out and draws nothing, but keeps its string.
#pragma once
#include <string>

#include "engine/text/text_layout.h"
#include "engine/ui/graphic.h"

namespace ks {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <> struct EnumNames<TextAnchor> {
  static std::vector<std::string> Get() {
    return {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
  }
};
// A copy drawn under the text: offset once (Shadow) or around it (Outline).
enum class TextEffect { None, Shadow, Outline };
template <> struct EnumNames<TextEffect> {
  static std::vector<std::string> Get() { return {"None", "Shadow", "Outline"}; }
};

class UIText : public Graphic {
  KS_COMPONENT(UIText, Graphic)

public:
  std::string text;
  int fontSize = 28;  // canvas units
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;   // break lines at the rectangle's width; off: lines run past it
  float lineSpacing = 1;
  std::string language;  // "ja", "zh", ...; empty: guessed from the text
  // Shrinks the size (down to minSize) until the text fits the rectangle.
  bool bestFit = false;
  int minSize = 10;
  Color effectColor{0, 0, 0, 0.5f};
  TextEffect effect = TextEffect::None;
  Vec2 effectDistance{1, -1};  // canvas units

  void Populate(UiGeometry& out, const UiFrame& frame, UiPaintContext& ctx) override;

  // The layout of the last draw (empty before one); sizes in screen pixels.
  const TextLayout& lastLayout() const { return layout_; }
  float lastPixelSize() const { return cachedPixelSize_; }

private:
  void Relayout(FontSet& fonts, float pixelScale, float boxWidth, float boxHeight);

  TextLayout layout_;
  // What layout_ was made for.
  std::string cachedText_, cachedLanguage_;
  float cachedPixelSize_ = -1, cachedWidth_ = -1, cachedHeight_ = -1, cachedSpacing_ = -1, cachedScale_ = -1;
  int cachedFontSize_ = -1, cachedMinSize_ = -1;
  TextAnchor cachedAlign_ = TextAnchor::UpperLeft;
  bool cachedWrap_ = false, cachedBestFit_ = false;
  const FontSet* cachedFonts_ = nullptr;
};

}  // namespace ks
