/*
 * Fills the triangle and obstacle lists that a navigation mesh bake starts from, and checks those
 * lists and the bake settings. AddQuad and AddBox append vertices, then triangles offset by the
 * vertex count they found, and last hand the new triangle range to SetAreaFrom. The area list may
 * stay shorter than the triangle list, and whatever lies past its end counts as Road. Both
 * validators stop at the first fault and return an empty string when there is none.
 */
#include "engine/nav/nav_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/nav/nav_settings.h"

namespace ks {

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Rotates an offset on the ground plane by yaw (positive turns +z toward +x).
Vec3 Yawed(float yawDegrees, float x, float y, float z) {
  // At 90 degrees c is 0 and s is 1, so the offset (0, y, 1) comes out as (1, y, 0).
  const float a = yawDegrees * kDeg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  return {x * c + z * s, y, -x * s + z * c};
}

}  // namespace

void NavBox::Corners(Vec3 out[8]) const {
  const Vec3 h = halfExtents;
  const float xs[4] = {-h.x, h.x, h.x, -h.x};
  const float zs[4] = {-h.z, -h.z, h.z, h.z};
  for (int i = 0; i < 4; ++i) {
    // Corner i + 4 sits straight above corner i, which AddBox's face table relies on.
    out[i] = center + Yawed(yawDegrees, xs[i], -h.y, zs[i]);
    out[i + 4] = center + Yawed(yawDegrees, xs[i], h.y, zs[i]);
  }
}

void NavGeometry::SetAreaFrom(int firstTriangle, NavArea area) {
  const std::size_t first = std::size_t(std::max(firstTriangle, 0)), end = std::size_t(TriangleCount());
  if (first >= end) return;
  if (area == NavArea::Road && areas.size() <= first) return;  // already Road by default
  // Grows but never shrinks the list. With four triangles, no areas yet and firstTriangle 2, it
  // becomes four Road entries and the fill then overwrites entries 2 and 3.
  areas.resize(std::max(areas.size(), end), NavArea::Road);
  std::fill(areas.begin() + std::ptrdiff_t(first), areas.begin() + std::ptrdiff_t(end), area);
}

void NavGeometry::AddQuad(Vec3 center, float sizeX, float sizeZ, float yawDegrees, NavArea area) {
  // Both counts must be taken before anything is appended: base shifts the local corner numbers to
  // this quad's vertices, and firstTriangle marks where its area starts.
  const int base = VertexCount(), firstTriangle = TriangleCount();
  const float hx = sizeX * 0.5f, hz = sizeZ * 0.5f;
  const float xs[4] = {-hx, hx, hx, -hx};
  const float zs[4] = {-hz, -hz, hz, hz};
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = center + Yawed(yawDegrees, xs[i], 0, zs[i]);
    verts.insert(verts.end(), {p.x, p.y, p.z});
  }
  // Wound so that (v1 - v0) x (v2 - v0) points up: Recast's test for a walkable face.
  tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  SetAreaFrom(firstTriangle, area);
}

void NavGeometry::AddBox(const NavBox& box, NavArea area) {
  const int base = VertexCount(), firstTriangle = TriangleCount();
  Vec3 c[8];
  box.Corners(c);
  for (const Vec3& p : c) verts.insert(verts.end(), {p.x, p.y, p.z});
  // The top wound as AddQuad's quad, the bottom the other way; Recast ignores the winding
  // of vertical faces.
  static const int kFaces[6][4] = {
      {4, 7, 6, 5},  // top
      {0, 1, 2, 3},  // bottom
      {0, 4, 5, 1},  // -z
      {1, 5, 6, 2},  // +x
      {2, 6, 7, 3},  // +z
      {3, 7, 4, 0},  // -x
  };
  for (const auto& f : kFaces) {
    // Each face is cut along its f[0] to f[2] diagonal, so a box adds 8 shared vertices and 12
    // triangles.
    tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
  }
  SetAreaFrom(firstTriangle, area);
}

std::string ValidateNavGeometry(const NavGeometry& g) {
  if (g.verts.size() % 3 != 0) return Cat("nav geometry: verts holds ", g.verts.size(), " floats, not a multiple of 3");
  if (g.tris.size() % 3 != 0) return Cat("nav geometry: tris holds ", g.tris.size(), " indices, not a multiple of 3");
  // A baked file refuses coordinates beyond 1000 km, so a bake must not produce them.
  constexpr float kFar = 1e6f;
  for (std::size_t i = 0; i < g.verts.size(); ++i) {
    // Written as a negated <= because NaN fails every ordered comparison; abs(v) > kFar would let
    // it through.
    if (!(std::abs(g.verts[i]) <= kFar)) return Cat("nav geometry: vertex ", i / 3, " is not finite or beyond 1000 km");
  }
  const int nv = g.VertexCount();
  for (std::size_t i = 0; i < g.tris.size(); ++i) {
    if (g.tris[i] < 0 || g.tris[i] >= nv) {
      return Cat("nav geometry: triangle ", i / 3, " uses vertex ", g.tris[i], " of ", nv);
    }
  }
  // A shorter list is fine, since AreaOf answers Road past its end; a longer one would describe
  // triangles that do not exist.
  if (g.areas.size() > g.tris.size() / 3) {
    return Cat("nav geometry: areas holds ", g.areas.size(), " entries for ", g.tris.size() / 3, " triangles");
  }
  for (std::size_t i = 0; i < g.areas.size(); ++i) {
    if (!ValidNavArea(int(g.areas[i]))) {
      return Cat("nav geometry: triangle ", i, " has area ", int(g.areas[i]), "; the areas are ", NavAreaList());
    }
  }
  for (std::size_t i = 0; i < g.obstacles.size(); ++i) {
    const NavBox& b = g.obstacles[i];
    // The two lengths together bound the distance of each corner from the origin, whatever the
    // yaw, so the corners need not be computed.
    if (!Finite(b.center) || !Finite(b.halfExtents) || !std::isfinite(b.yawDegrees) ||
        glm::length(b.center) + glm::length(b.halfExtents) > kFar) {
      return Cat("nav geometry: obstacle ", i, " has a non-finite or far-away value");
    }
    if (b.halfExtents.x <= 0 || b.halfExtents.y <= 0 || b.halfExtents.z <= 0) {
      return Cat("nav geometry: obstacle ", i, " has a half extent that is not positive");
    }
  }
  return {};
}

std::string ValidateNavBuildSettings(const NavBuildSettings& s) {
  struct Field {
    const char* name;
    float value, min, max;
  };
  const Field fields[] = {
      {"cellSize", s.cellSize, 0.01f, 10.0f},
      {"cellHeight", s.cellHeight, 0.01f, 10.0f},
      {"agentHeight", s.agentHeight, 0.01f, 1000.0f},
      {"agentRadius", s.agentRadius, 0.0f, 100.0f},
      {"agentMaxClimb", s.agentMaxClimb, 0.0f, 1000.0f},
      {"agentMaxSlope", s.agentMaxSlope, 0.0f, 89.9f},
      {"tileSize", s.tileSize, 0.1f, 100000.0f},
      {"minRegionArea", s.minRegionArea, 0.0f, 1e6f},
      {"mergeRegionArea", s.mergeRegionArea, 0.0f, 1e6f},
      {"edgeMaxLength", s.edgeMaxLength, 0.0f, 1e5f},
      {"edgeMaxError", s.edgeMaxError, 0.1f, 100.0f},
      {"detailSampleDistance", s.detailSampleDistance, 0.0f, 1000.0f},
      {"detailSampleMaxError", s.detailSampleMaxError, 0.0f, 1000.0f},
  };
  for (const Field& f : fields) {
    // The finite test is needed for NaN, which is neither below min nor above max.
    if (!std::isfinite(f.value) || f.value < f.min || f.value > f.max) {
      return Cat("nav settings: ", f.name, " = ", f.value, " is outside [", f.min, ", ", f.max, "]");
    }
  }
  // Recast needs an agent at least three voxels tall to tell floors from ceilings.
  if (s.agentHeight / s.cellHeight < 3) {
    return Cat("nav settings: agentHeight ", s.agentHeight, " is under three cellHeight (", s.cellHeight, ")");
  }
  // The loop above has already held cellSize to 0.01 or more, so this cannot divide by zero. The
  // default 128 m over 0.3 m gives about 427 cells.
  const float cells = s.tileSize / s.cellSize;
  if (cells < 8 || cells > 2048) {
    return Cat("nav settings: tileSize ", s.tileSize, " is ", cells, " cells; it must be 8 to 2048 cells");
  }
  return {};
}

}  // namespace ks
