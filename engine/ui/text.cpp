/*
 * Draws a string as glyph quads inside an element's rectangle. Populate works out the box in
 * screen pixels and calls Relayout when an input of the layout has changed or the glyph atlas has
 * made it stale. It then aligns the text block in canvas units and emits quads in screen pixels,
 * effect copies first. Layout sizes are pixels, so they are divided by the frame's pixel scale
 * before being compared with the rectangle.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/text/font_set.h"
#include "engine/ui/ui_class.h"

namespace ks {

void UIText::Reflect(ClassBuilder<UIText>& c) {
  c.Field("text", &UIText::text)
      .Field("fontSize", &UIText::fontSize)
      .Field("alignment", &UIText::alignment)
      .Field("wrap", &UIText::wrap)
      .Field("lineSpacing", &UIText::lineSpacing)
      .Field("language", &UIText::language)
      .Field("bestFit", &UIText::bestFit)
      .Field("minSize", &UIText::minSize)
      .Field("effect", &UIText::effect)
      .Field("effectColor", &UIText::effectColor)
      .Field("effectDistance", &UIText::effectDistance);
}
KS_DEFINE_COMPONENT_AS(UIText, "Text", nullptr)

namespace {

// Both helpers rely on TextAnchor listing three columns per row: MiddleRight is 5, giving column 2
// and row 1. Reordering the enum breaks them.
int Column(TextAnchor a) { return int(a) % 3; }
int Row(TextAnchor a) { return int(a) / 3; }

TextAlign AlignOf(TextAnchor a) {
  switch (Column(a)) {
    case 0: return TextAlign::Left;
    case 1: return TextAlign::Center;
    default: return TextAlign::Right;
  }
}

// Half a pixel of slack absorbs rounding. The width is not tested when wrapping, because lines
// were already broken to the box.
bool Fits(const TextLayout& l, float w, float h, bool wrap) {
  return l.height <= h + 0.5f && (wrap || l.width <= w + 0.5f);
}

}  // namespace

void UIText::Relayout(FontSet& fonts, float scale, float boxW, float boxH) {
  LayoutOptions o;
  o.wrap = wrap;
  o.maxWidth = wrap ? boxW : 0;
  o.alignment = AlignOf(alignment);
  o.lineSpacing = std::isfinite(lineSpacing) && lineSpacing > 0 ? lineSpacing : 1;
  o.language = language;
  // Canvas units become pixels here, so glyphs are laid out at their size on screen: 28 at scale
  // 1.5 asks for 42.
  const float biggest = std::clamp(float(fontSize) * scale, float(FontSet::kMinPixelSize), float(FontSet::kMaxPixelSize));
  float px = std::round(biggest);
  layout_ = fonts.Layout(text, px, o);
  if (bestFit && !Fits(layout_, boxW, boxH, wrap)) {
    // Capped at px, so a minSize above fontSize cannot enlarge the text.
    const float smallest = std::clamp(std::round(float(std::max(minSize, 1)) * scale), float(FontSet::kMinPixelSize), px);
    // Sizes scale the text about linearly; wrapping makes it a little worse, so guess, then
    // step down until it fits (a handful of layouts at most).
    const float ratio = std::min(boxH / std::max(layout_.height, 1.0f), wrap ? 1.0f : boxW / std::max(layout_.width, 1.0f));
    // A smaller size shortens wrapped lines as well as lowering them, so height falls roughly with
    // the square of the size. At 40 px, a box a quarter of the text's height suggests 20 when
    // wrapping; without wrapping the ratio applies directly and gives 10.
    float guess = std::floor(px * (wrap ? std::sqrt(std::max(ratio, 0.0f)) : ratio));
    guess = std::clamp(guess, smallest, px - 1);
    for (int tries = 0; tries < 6; ++tries) {
      layout_ = fonts.Layout(text, guess, o);
      px = guess;
      // The smallest size is accepted even if the text still overflows.
      if (Fits(layout_, boxW, boxH, wrap) || guess <= smallest) break;
      guess = std::max(smallest, std::floor(guess * 0.9f));
    }
  }
  cachedPixelSize_ = px;
}

void UIText::Populate(UiGeometry& out, const UiFrame& frame, UiPaintContext& ctx) {
  if (!ctx.fonts || text.empty()) return;
  const Color col = DrawColor();
  if (col.a <= 0) return;
  FontSet& fonts = *ctx.fonts;
  const float scale = frame.PixelScale().y;
  if (!(scale > 0)) return;
  const float boxW = frame.size.x * frame.PixelScale().x, boxH = frame.size.y * scale;

  // Each input of Relayout must be compared here and stored below, or a change to it would keep
  // the old layout. Colour, effect and position are left out because they affect just the quads,
  // so moving or tinting a text reuses its layout.
  const bool stale = layout_.IsStale(fonts.atlas()) || cachedFonts_ != &fonts || cachedText_ != text ||
                     cachedLanguage_ != language || cachedScale_ != scale || cachedWidth_ != boxW || cachedHeight_ != boxH ||
                     cachedFontSize_ != fontSize || cachedSpacing_ != lineSpacing || cachedAlign_ != alignment ||
                     cachedWrap_ != wrap || cachedBestFit_ != bestFit || cachedMinSize_ != minSize;
  if (stale) {
    Relayout(fonts, scale, boxW, boxH);
    cachedFonts_ = &fonts;
    cachedText_ = text;
    cachedLanguage_ = language;
    cachedScale_ = scale;
    cachedWidth_ = boxW;
    cachedHeight_ = boxH;
    cachedFontSize_ = fontSize;
    cachedSpacing_ = lineSpacing;
    cachedAlign_ = alignment;
    cachedWrap_ = wrap;
    cachedBestFit_ = bestFit;
    cachedMinSize_ = minSize;
  }
  if (layout_.IsStale(fonts.atlas())) return;  // the atlas moved under a later text: next frame

  // The text box in the element's frame (canvas units): as wide as the rectangle when
  // wrapping, else the widest line, placed by the alignment.
  const Vec2 lo = frame.min(), hi = frame.max();
  const Vec2 px = frame.PixelScale();
  const float w = (wrap ? boxW : layout_.width) / px.x, h = layout_.height / px.y;
  float left = lo.x;
  if (Column(alignment) == 1) left = (lo.x + hi.x - w) * 0.5f;
  else if (Column(alignment) == 2) left = hi.x - w;
  // With y up, the box hangs down from top: a rectangle from -50 to 50 and a text 20 high give 10
  // for the middle row, so the text covers 10 to -10.
  float top = hi.y;
  if (Row(alignment) == 1) top = (lo.y + hi.y + h) * 0.5f;
  else if (Row(alignment) == 2) top = lo.y + h;

  // Glyph space: screen pixels, y down from the box's top-left.
  Vec2 origin = frame.toScreen.Apply({left, top});
  // One layout pixel to the right and one down, as screen vectors. They carry the element's
  // rotation, so glyph offsets in pixels can be added directly.
  const Vec2 ux = frame.toScreen.ApplyVector({1 / px.x, 0});
  const Vec2 uy = frame.toScreen.ApplyVector({0, -1 / px.y});
  if (frame.toScreen.AxisAligned()) origin = {std::round(origin.x), std::round(origin.y)};  // crisp glyphs

  auto emit = [&](Vec2 o, const Color& c) {
    for (const PlacedGlyph& g : layout_.glyphs) {
      if (g.atlas.empty()) continue;
      UiQuad q;
      const Vec2 a = o + ux * g.x + uy * g.y;
      q.p[0] = a;
      q.p[1] = a + ux * g.w;
      q.p[2] = a + ux * g.w + uy * g.h;
      q.p[3] = a + uy * g.h;
      // The corners run top-left, top-right, bottom-right, bottom-left, and v is flipped for each.
      q.uv[0] = {g.u0, 1 - g.v0};
      q.uv[1] = {g.u1, 1 - g.v0};
      q.uv[2] = {g.u1, 1 - g.v1};
      q.uv[3] = {g.u0, 1 - g.v1};
      q.color = c;
      q.glyphs = true;
      out.quads.push_back(q);
    }
  };
  if (effect != TextEffect::None && effectColor.a > 0) {
    Color ec = effectColor;
    // The copies fade with the text: effect alpha 0.5 on text at 0.5 gives 0.25.
    ec.a *= col.a;
    const Vec2 d = frame.toScreen.ApplyVector(effectDistance);
    if (effect == TextEffect::Shadow) {
      emit(origin + d, ec);
    } else {
      // Four diagonal copies make the outline, so an outlined text costs five times the quads of a
      // plain one.
      for (Vec2 k : {Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1), Vec2(-1, -1)})
        emit(origin + frame.toScreen.ApplyVector(effectDistance * k), ec);
    }
  }
  emit(origin, col);
}

}  // namespace ks
