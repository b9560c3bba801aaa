// Small worlds the navigation tests and benchmarks bake.
#pragma once
#include "engine/nav/nav_geometry.h"

namespace ks::navtest {

// Distance on the ground plane. The mesh surface lies up to one cellHeight above the floor
// it was baked from (Recast rounds voxel tops up), so positions are compared on x and z.
inline float Flat(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// A 40 x 40 m floor centred on the origin with a 10 x 10 x 4 m obstacle in its middle, and
// an 8 x 8 m island floor around (40, 0, 0) that nothing connects to.
NavGeometry ObstacleCourse();
inline constexpr float kObstacleHalf = 5.0f;
inline const Vec3 kIslandCenter{40, 0, 0};

// A city grid: blocks x blocks buildings of side `block`, separated and surrounded by roads
// `road` wide, on one floor from (0, 0, 0) on x and z.
struct City {
  int blocks = 10;
  float block = 80;
  float road = 12;
  float Size() const { return float(blocks) * block + float(blocks + 1) * road; }
  // The middle of road i (0..blocks) along x or z.
  float Road(int i) const { return float(i) * (block + road) + road * 0.5f; }
  NavGeometry Geometry() const;
};

}  // namespace ks::navtest
