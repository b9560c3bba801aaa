// The filled part of a filled image: a strip for horizontal and vertical fills, a fan of at
// most five triangles for the radial fill (exact: the rectangle's edges are straight between
// its corners, so each triangle runs from the centre to one edge).
#pragma once
#include <array>
#include <vector>

#include "engine/ui/ui_geometry.h"

namespace ks {

// Horizontal fill: origin 0 left, 1 right. Vertical: origin 0 bottom, 1 top.
UiRectF LinearFill(const UiRectF& r, float amount, bool vertical, int origin);

// Radial fill around the centre, starting at origin 0 bottom, 1 right, 2 top, 3 left and
// sweeping amount × 360 degrees clockwise or counter-clockwise.
std::vector<std::array<Vec2, 3>> RadialFill(const UiRectF& r, float amount, int origin, bool clockwise);

}  // namespace ks
