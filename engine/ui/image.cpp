/*
 * Builds the quads of a sprite or plain colour for an element's rectangle. Populate takes the
 * tinted colour and the frame's rectangle, optionally narrows it to the sprite's aspect, then
 * branches on the image type. Each branch ends in EmitRect or EmitTriangle, with texture
 * coordinates derived from the same rectangle the shape was cut from.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/fill_geometry.h"
#include "engine/ui/ui_class.h"

namespace ks {

void UIImage::Reflect(ClassBuilder<UIImage>& c) {
  c.Field("sprite", &UIImage::sprite)
      .Field("imageType", &UIImage::imageType)
      .Field("fillMethod", &UIImage::fillMethod)
      .Field("fillOrigin", &UIImage::fillOrigin)
      .Field("fillClockwise", &UIImage::fillClockwise)
      .Field("preserveAspect", &UIImage::preserveAspect);
}

// Registered by getter and setter, unlike the plain fields above, because a direct write to the
// member would skip the clamp.
void UIImage::AddProperties(ClassInfo& c) {
  c.fields.push_back(ui_detail::Property("fillAmount", &UIImage::fillAmount, &UIImage::SetFillAmount));
}

KS_DEFINE_COMPONENT_AS(UIImage, "Image", &UIImage::AddProperties)

void UIImage::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount); }

namespace {

// The sprite's aspect fitted inside r, centred.
UiRectF Fit(const UiRectF& r, const Sprite& s) {
  const Vec2 size = r.size();
  const float want = float(s.width()) / float(s.height());
  // Checked before the divisions below; an empty rectangle comes back unchanged.
  if (!(size.x > 0) || !(size.y > 0)) return r;
  Vec2 fit = size;
  // The axis with room to spare shrinks. A square sprite (want 1) in a 200 x 100 rectangle has
  // ratio 2, so the width becomes 100 and the height stays.
  if (size.x / size.y > want) fit.x = size.y * want;
  else fit.y = size.x / want;
  const Vec2 c = (r.min + r.max) * 0.5f;
  return {c - fit * 0.5f, c + fit * 0.5f};
}

// Maps a point of r onto the full texture rectangle.
Vec2 UvOf(const UiRectF& r, Vec2 p) {
  const Vec2 s = r.size();
  // An axis without extent maps to 0 rather than dividing by zero.
  return {s.x != 0 ? (p.x - r.min.x) / s.x : 0, s.y != 0 ? (p.y - r.min.y) / s.y : 0};
}

void Sliced(UiGeometry& out, const UiFrame& f, const UiRectF& r, const Sprite& s, const Color& col) {
  const SpriteBorder& b = s.border();
  const Vec2 size = r.size();
  // Borders are sprite pixels = canvas units, shrunk together when the rectangle is smaller.
  float l = float(b.left), rr = float(b.right), bo = float(b.bottom), t = float(b.top);
  // Opposite borders shrink by one factor, keeping their proportion: 30 + 30 in a width of 40
  // gives k = 2/3, so each becomes 20 and the middle column closes up.
  if (l + rr > size.x && l + rr > 0) {
    const float k = size.x / (l + rr);
    l *= k;
    rr *= k;
  }
  if (bo + t > size.y && bo + t > 0) {
    const float k = size.y / (bo + t);
    bo *= k;
    t *= k;
  }
  const float xs[4] = {r.min.x, r.min.x + l, r.max.x - rr, r.max.x};
  const float ys[4] = {r.min.y, r.min.y + bo, r.max.y - t, r.max.y};
  const float w = float(s.width()), h = float(s.height());
  // Texture cuts use the unshrunk borders, so a squeezed corner still shows its whole part of the
  // sprite.
  const float us[4] = {0, float(b.left) / w, 1 - float(b.right) / w, 1};
  const float vs[4] = {0, float(b.bottom) / h, 1 - float(b.top) / h, 1};
  // Cells without area, such as those of a zero border, are dropped by EmitRect.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      EmitRect(out, f, {{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}}, {{us[i], vs[j]}, {us[i + 1], vs[j + 1]}}, col, &s);
}

}  // namespace

void UIImage::Populate(UiGeometry& out, const UiFrame& frame, UiPaintContext&) {
  const Color col = DrawColor();
  if (col.a <= 0) return;
  const Sprite* s = sprite.get();
  UiRectF r{frame.min(), frame.max()};
  // Sliced is left out because its borders adapt to any rectangle by themselves.
  if (s && preserveAspect && imageType != ImageType::Sliced) r = Fit(r, *s);
  const UiRectF full{{0, 0}, {1, 1}};
  switch (imageType) {
    case ImageType::Simple: EmitRect(out, frame, r, full, col, s); break;
    case ImageType::Sliced:
      if (s && !s->border().empty()) Sliced(out, frame, r, *s, col);
      else EmitRect(out, frame, r, full, col, s);
      break;
    case ImageType::Filled:
      if (fillAmount_ <= 0) break;
      if (fillMethod == FillMethod::Radial360) {
        for (const auto& tri : RadialFill(r, fillAmount_, fillOrigin, fillClockwise)) {
          const Vec2 p[3] = {tri[0], tri[1], tri[2]};
          const Vec2 uv[3] = {UvOf(r, tri[0]), UvOf(r, tri[1]), UvOf(r, tri[2])};
          EmitTriangle(out, frame, p, uv, col, s);
        }
      } else {
        const UiRectF part = LinearFill(r, fillAmount_, fillMethod == FillMethod::Vertical, fillOrigin);
        // Texture coordinates come from the strip's own corners, so the sprite is cut off rather
        // than squeezed: the left half of r takes u from 0 to 0.5.
        EmitRect(out, frame, part, {UvOf(r, part.min), UvOf(r, part.max)}, col, s);
      }
      break;
  }
}

}  // namespace ks
