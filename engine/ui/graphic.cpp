/*
 * Converts rectangles and triangles in an element's local space into the screen-space quads of a
 * UiGeometry. EmitRect and EmitTriangle reduce their shape to four corners and pass it to
 * EmitQuad, the one place that applies the frame's transform, so callers must not transform points
 * first.
 */
#include "engine/ui/graphic.h"

namespace ks {

void Graphic::Reflect(ClassBuilder<Graphic>& c) {
  c.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}
KS_DEFINE_COMPONENT(Graphic)

Color Graphic::DrawColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * fade_};
}

void EmitQuad(UiGeometry& out, const UiFrame& frame, const Vec2 (&local)[4], const Vec2 (&uv)[4], const Color& color,
              const Sprite* sprite, bool glyphs) {
  UiQuad q;
  for (int i = 0; i < 4; ++i) {
    q.p[i] = frame.toScreen.Apply(local[i]);
    q.uv[i] = uv[i];
  }
  q.color = color;
  q.sprite = sprite;
  q.glyphs = glyphs;
  out.quads.push_back(q);
}

void EmitRect(UiGeometry& out, const UiFrame& frame, const UiRectF& r, const UiRectF& t, const Color& color,
              const Sprite* sprite) {
  // Negated comparisons also drop a rectangle with a NaN edge, not just an empty or inverted one.
  if (!(r.max.x > r.min.x) || !(r.max.y > r.min.y)) return;
  const Vec2 p[4] = {{r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}, r.min};
  const Vec2 uv[4] = {{t.min.x, t.max.y}, t.max, {t.max.x, t.min.y}, t.min};
  EmitQuad(out, frame, p, uv, color, sprite);
}

void EmitTriangle(UiGeometry& out, const UiFrame& frame, const Vec2 (&local)[3], const Vec2 (&uv)[3], const Color& color,
                  const Sprite* sprite) {
  // The third corner is repeated, so the quad's other half has no area.
  const Vec2 p[4] = {local[0], local[1], local[2], local[2]};
  const Vec2 t[4] = {uv[0], uv[1], uv[2], uv[2]};
  EmitQuad(out, frame, p, t, color, sprite);
}

}  // namespace ks
