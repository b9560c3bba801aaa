// What UI graphics produce when they are drawn: quads in screen pixels (origin bottom-left,
// y up) with texture coordinates (0..1, v up) into a sprite, the glyph atlas or nothing
// (plain colour). The painter hands them to the renderer; tests read them without GL.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect_layout.h"

namespace ks {

class Sprite;
class FontSet;

struct UiQuad {
  Vec2 p[4];   // corners: top-left, top-right, bottom-right, bottom-left as seen unrotated
  Vec2 uv[4];
  Color color;
  const Sprite* sprite = nullptr;  // null and !glyphs: plain colour
  bool glyphs = false;             // coverage from the glyph atlas
};

struct UiGeometry {
  std::vector<UiQuad> quads;
  void Clear() { quads.clear(); }
};

// What graphics may need while they produce quads.
struct UiPaintContext {
  FontSet* fonts = nullptr;  // null: texts produce nothing (headless runs)
};

// An axis-aligned rectangle in an element's own frame.
struct UiRectF {
  Vec2 min{0, 0}, max{0, 0};
  Vec2 size() const { return max - min; }
};

// Appends a quad given in the element's frame (corners top-left, top-right, bottom-right,
// bottom-left) with its texture coordinates.
void EmitQuad(UiGeometry& out, const UiFrame& frame, const Vec2 (&local)[4], const Vec2 (&uv)[4], const Color& color,
              const Sprite* sprite, bool glyphs = false);
// A rectangle of the frame with the matching part of a texture rectangle `uvRect` (v up).
void EmitRect(UiGeometry& out, const UiFrame& frame, const UiRectF& r, const UiRectF& uvRect, const Color& color,
              const Sprite* sprite);
// A triangle (drawn as a quad with a doubled corner).
void EmitTriangle(UiGeometry& out, const UiFrame& frame, const Vec2 (&local)[3], const Vec2 (&uv)[3], const Color& color,
                  const Sprite* sprite);

}  // namespace ks
