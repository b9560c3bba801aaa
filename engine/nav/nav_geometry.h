// The static world a navigation mesh is baked from: triangles (walkable where flat enough,
// each with its navigation area) and obstacle boxes (never walkable, not even on top). Part
// of engine/nav; depends on engine/core/math.h and nav_area.h.
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_area.h"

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
  // The area of each triangle, by index; triangles past its end are Road, so code that
  // appends to tris directly bakes what it always did.
  std::vector<NavArea> areas;
  std::vector<NavBox> obstacles;

  // A horizontal rectangle of size (sizeX, sizeZ) centred on center, turned by yaw.
  void AddQuad(Vec3 center, float sizeX, float sizeZ, float yawDegrees = 0, NavArea area = NavArea::Road);
  // A solid box rasterized like any mesh: its top is walkable (in `area`), its sides block.
  void AddBox(const NavBox& box, NavArea area = NavArea::Road);
  // Gives the triangles added since `firstTriangle` the area.
  void SetAreaFrom(int firstTriangle, NavArea area);
  NavArea AreaOf(int triangle) const {
    return std::size_t(triangle) < areas.size() ? areas[std::size_t(triangle)] : NavArea::Road;
  }
  void AddObstacle(const NavBox& box) { obstacles.push_back(box); }

  int VertexCount() const { return int(verts.size() / 3); }
  int TriangleCount() const { return int(tris.size() / 3); }
};

// Empty when the geometry is well formed; otherwise a message naming the first fault
// (vertex count, index out of range, non-finite coordinate, unknown area, bad obstacle box).
std::string ValidateNavGeometry(const NavGeometry& geometry);

}  // namespace ks
