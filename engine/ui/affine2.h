// A 2D affine map, for placing UI rectangles on the screen: p' = (a x + c y + tx, b x + d y + ty).
// Depends on engine/core/math.h only.
#pragma once
#include <optional>

#include "engine/core/math.h"

namespace ks {

struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // `this` applied after `o`.
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  // Null when the map squashes the plane (a zero scale).
  std::optional<Affine2> Inverse() const {
    const float det = a * d - b * c;
    if (!(std::abs(det) > 1e-12f)) return std::nullopt;
    const float i = 1.0f / det;
    Affine2 r{d * i, -b * i, -c * i, a * i, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
  // No rotation or shear: rectangles stay screen-aligned.
  bool AxisAligned() const { return std::abs(b) < 1e-6f && std::abs(c) < 1e-6f; }

  static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // Counter-clockwise by `degrees` (y up), as a positive z rotation of a transform turns.
  static Affine2 Rotate(float degrees) {
    const float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
};

}  // namespace ks
