// The static world a navigation mesh is baked from: triangles (walkable where flat enough)
// and obstacle boxes (never walkable, not even on top). Part of engine/nav; depends on
// engine/core/math.h.
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace ks {

// A box turned about the vertical axis: a building, a wall, a parked prop.
struct NavBox {
  Vec3 center{0, 0, 0};
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};
  float yawDegrees = 0;  // a positive yaw turns +z toward +x

  // The eight corners: bottom face first (counter-clockwise seen from above), then the top.
  void Corners(Vec3 out[8]) const;
};

struct NavGeometry {
  std::vector<float> verts;  // x, y, z per vertex
  std::vector<int> tris;     // three vertex indices per triangle
  std::vector<NavBox> obstacles;

  // A horizontal rectangle of size (sizeX, sizeZ) centred on center, turned by yaw.
  void AddQuad(Vec3 center, float sizeX, float sizeZ, float yawDegrees = 0);
  // A solid box rasterized like any mesh: its top is walkable, its sides block.
  void AddBox(const NavBox& box);
  void AddObstacle(const NavBox& box) { obstacles.push_back(box); }

  int VertexCount() const { return int(verts.size() / 3); }
  int TriangleCount() const { return int(tris.size() / 3); }
};

// Empty when the geometry is well formed; otherwise a message naming the first fault
// (vertex count, index out of range, non-finite coordinate, bad obstacle box).
std::string ValidateNavGeometry(const NavGeometry& geometry);

}  // namespace ks
