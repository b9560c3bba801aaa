// A polyline drawn as a flat strip of constant width that turns to face the camera (the route
// line). The texture runs along the line: stretched once over its length, or repeated once per
// `tileLength` world units; the material's texture offset scrolls it. Depends on math only;
// the geometry is built on the CPU for each camera, no GL here.
#pragma once
#include "engine/core/math.h"
#include "engine/render/effect_vertex.h"

#include <vector>

namespace ks {

enum class LineTextureMode { Stretch, Tile };

enum class LineAlignment {
  View,    // the strip turns toward the camera
  Normal,  // the strip lies across `normal` (flat on the road with normal = up)
};

struct LineStrip {
  std::vector<Vec3> points;  // world positions
  float width = 1;
  Color color{1, 1, 1, 1};  // multiplies the material colour
  LineTextureMode textureMode = LineTextureMode::Stretch;
  float tileLength = 1;  // world units per texture repeat in Tile mode
  LineAlignment alignment = LineAlignment::View;
  Vec3 normal{0, 1, 0};
};

// Appends the strip as a triangle strip (two vertices per point) seen from `eye`. Repeated
// points are skipped; returns the number of vertices appended (0 for fewer than two points).
int BuildLineVertices(const LineStrip& line, const Vec3& eye, std::vector<EffectVertex>& out);

}  // namespace ks
