/*
 * Places UI rectangles by composing frames from the canvas down. ComputeFrame climbs the parents
 * until it meets a canvas, starts there with CanvasRootFrame, and on the way back lets each UIRect
 * place itself in its parent's frame. The resulting UiFrame answers questions about corners, hits
 * and scale. Nothing is cached here, so each query repeats the climb.
 */
#include "engine/ui/rect_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"

namespace ks {

void UIRect::Reflect(ClassBuilder<UIRect>& c) {
  c.Field("anchorMin", &UIRect::anchorMin)
      .Field("anchorMax", &UIRect::anchorMax)
      .Field("pivot", &UIRect::pivot)
      .Field("anchoredPosition", &UIRect::anchoredPosition)
      .Field("sizeDelta", &UIRect::sizeDelta);
}
KS_DEFINE_COMPONENT(UIRect)

Vec2 UiFrame::ScreenCorner(int i) const {
  const Vec2 lo = min(), hi = max();
  switch (i & 3) {
    case 0: return toScreen.Apply(lo);
    case 1: return toScreen.Apply({lo.x, hi.y});
    case 2: return toScreen.Apply(hi);
    default: return toScreen.Apply({hi.x, lo.y});
  }
}

Vec2 UiFrame::ScreenCenter() const { return toScreen.Apply((min() + max()) * 0.5f); }

std::optional<Vec2> UiFrame::ScreenToLocal(Vec2 screen) const {
  auto inv = toScreen.Inverse();
  if (!inv) return std::nullopt;
  return inv->Apply(screen);
}

bool UiFrame::Contains(Vec2 screen) const {
  auto p = ScreenToLocal(screen);
  if (!p) return false;
  // A hair of slack so that a point computed as a corner (the harness aims at centres,
  // tests at edges) is not lost to rounding.
  const float eps = 1e-3f * std::max(1.0f, std::max(std::abs(size.x), std::abs(size.y)));
  // A sizeDelta below minus the anchors' span makes the size negative; lo then lies beyond hi and,
  // past the slack, no point counts as inside.
  const Vec2 lo = min(), hi = max();
  return p->x >= lo.x - eps && p->x <= hi.x + eps && p->y >= lo.y - eps && p->y <= hi.y + eps;
}

Vec2 UiFrame::PixelScale() const {
  return {glm::length(toScreen.ApplyVector({1, 0})), glm::length(toScreen.ApplyVector({0, 1}))};
}

// Example along x: a parent 200 wide with pivot 0.5 starts at -100; anchors 0 and 1 span
// -100..100, and a sizeDelta of -20 leaves a width of 180.
UiFrame UIRect::Place(const UiFrame& parent) const {
  const Vec2 pmin = parent.min();
  const Vec2 a0 = pmin + anchorMin * parent.size;
  const Vec2 a1 = pmin + anchorMax * parent.size;
  UiFrame f;
  f.size = (a1 - a0) + sizeDelta;
  f.pivot = pivot;
  const Vec2 pivotInParent = a0 + (a1 - a0) * pivot + anchoredPosition;
  const Object& o = object();
  const Quat q = o.localRotation();
  const float angle = q == Quat(1, 0, 0, 0) ? 0.0f : QuatToEuler(q).z;
  const Vec3 s = o.localScale();
  // The product applies right to left: scale and turn about the pivot, then move the pivot to its
  // place in the parent. The size stays unscaled, since the scale lives in toScreen.
  Affine2 local = Affine2::Translate(pivotInParent);
  if (angle != 0) local = local * Affine2::Rotate(angle);
  if (s.x != 1 || s.y != 1) local = local * Affine2::Scale({s.x, s.y});
  f.toScreen = parent.toScreen * local;
  return f;
}

float CanvasScaleFactor(Vec2 screen, Vec2 reference, float match) {
  // The negated tests also catch NaN, which would slip through a plain <= 0.
  if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1;
  match = std::clamp(std::isfinite(match) ? match : 0.5f, 0.0f, 1.0f);
  // Averaging logarithms treats doubling and halving as equal opposites: ratios 2 and 0.5 at match
  // 0.5 give 1, where a plain average would give 1.25.
  const float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
  return std::exp2(lw + (lh - lw) * match);
}

UiFrame CanvasRootFrame(Vec2 screen, float scale) {
  UiFrame f;
  f.size = screen / scale;
  f.pivot = {0.5f, 0.5f};
  f.toScreen = Affine2::Translate(screen * 0.5f) * Affine2::Scale({scale, scale});
  return f;
}

std::optional<UiFrame> ComputeFrame(const Object& o, Vec2 screen) {
  // The nearest canvas ends the climb, so a canvas nested in another starts afresh from the whole
  // screen.
  if (const Canvas* c = o.GetComponent<Canvas>()) return CanvasRootFrame(screen, c->ScaleFactor(screen));
  const Object* parent = o.parent();
  if (!parent) return std::nullopt;
  std::optional<UiFrame> pf = ComputeFrame(*parent, screen);
  if (!pf) return std::nullopt;
  if (const UIRect* r = o.GetComponent<UIRect>()) return r->Place(*pf);
  return pf;
}

Vec2 UiScreenSize(const Object& o) {
  if (o.engine())
    if (const Input* in = o.engine()->module<Input>()) return in->screenSize();
  return {1280, 720};
}

std::optional<UiFrame> UIRect::Frame() const { return ComputeFrame(object(), UiScreenSize(object())); }

void UIRect::GetWorldCorners(Vec2 (&corners)[4]) const {
  std::optional<UiFrame> f = Frame();
  for (int i = 0; i < 4; ++i) corners[i] = f ? f->ScreenCorner(i) : Vec2(0, 0);
}

Vec2 UIRect::RectSize() const {
  std::optional<UiFrame> f = Frame();
  return f ? f->size : Vec2(0, 0);
}

}  // namespace ks
