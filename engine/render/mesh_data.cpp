/*
 * Generates primitive meshes on the CPU, and checks, measures and joins meshes. Flat faces go
 * through AddQuad or AddTriangle, which choose the winding from the given normal as they emit.
 * Gridded and round shapes instead push rows of vertices, let GridIndices and AddCap connect them
 * without regard to facing, and finish with OrientToNormals, so that call must stay after the last
 * indices are added. Helpers append and offset their indices by a base vertex, which lets several
 * of them build one mesh.
 */
#include "engine/render/mesh_data.h"

#include "engine/core/log.h"

#include <cmath>

namespace ks {
namespace {

constexpr float kPi = 3.14159265358979f;

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Emits one quad (corners in texture order: (0,0), (1,0), (1,1), (0,1)) wound to face `n`.
void AddQuad(MeshData& m, const Vec3 (&p)[4], const Vec3& n, const Vec2 (&uv)[4]) {
  const auto base = std::uint32_t(m.vertices.size());
  for (int i = 0; i < 4; ++i) m.vertices.push_back({p[i], n, uv[i]});
  // The sign tells whether corner order 0, 1, 2 already faces `n`. For the +x face of a box,
  // AddFace gives u = (0,0,1) and up = (0,1,0); their cross product is (-1,0,0), against the
  // normal, so the second index list is used.
  const bool flip = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), n) < 0;
  const std::uint32_t a = base, b = base + 1, c = base + 2, d = base + 3;
  if (!flip) m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
  else m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
}

// A flat face with texture right = cross(n, up) and texture up = `up`, of half sizes hu, hv.
void AddFace(MeshData& m, const Vec3& center, const Vec3& n, const Vec3& up, float hu, float hv) {
  const Vec3 u = glm::cross(n, up);
  const Vec3 p[4] = {center - u * hu - up * hv, center + u * hu - up * hv, center + u * hu + up * hv,
                     center - u * hu + up * hv};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  AddQuad(m, p, n, uv);
}

void AddTriangle(MeshData& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& n, const Vec2 (&uv)[3]) {
  const auto base = std::uint32_t(m.vertices.size());
  m.vertices.push_back({a, n, uv[0]});
  m.vertices.push_back({b, n, uv[1]});
  m.vertices.push_back({c, n, uv[2]});
  // A zero dot product, as from a triangle without area, keeps the given corner order.
  if (glm::dot(glm::cross(b - a, c - a), n) >= 0) m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  else m.indices.insert(m.indices.end(), {base, base + 2, base + 1});
}

// Triangles over a (rows+1) x (cols+1) vertex grid that starts at `base`, row-major.
void GridIndices(MeshData& m, std::uint32_t base, int rows, int cols) {
  const auto stride = std::uint32_t(cols + 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const std::uint32_t a = base + std::uint32_t(r) * stride + std::uint32_t(c);
      const std::uint32_t b = a + 1, d = a + stride, e = d + 1;
      // Splits each cell along its a-e diagonal. With cols = 2 and base = 0 the stride is 3, so
      // the first cell yields 0,1,4 and 0,4,3.
      m.indices.insert(m.indices.end(), {a, b, e, a, e, d});
    }
  }
}

// A disc cap at height y facing `dirY` (+1 up, -1 down).
void AddCap(MeshData& m, float radius, float y, float dirY, int segments) {
  const auto center = std::uint32_t(m.vertices.size());
  const Vec3 n{0, dirY, 0};
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  // Runs to `segments` inclusive: the last rim vertex repeats the first, so the fan below can use
  // center + 2 + s without wrapping round. The winding is the same for both values of dirY, and
  // the caller must orient it.
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * float(s) / float(segments);
    const float c = std::cos(a), sn = std::sin(a);
    m.vertices.push_back({{radius * c, y, radius * sn}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * sn * dirY}});
  }
  for (int s = 0; s < segments; ++s) {
    m.indices.insert(m.indices.end(), {center, center + 1 + std::uint32_t(s), center + 2 + std::uint32_t(s)});
  }
}

int AtLeast(int v, int lo, const char* what) {
  if (v < lo) {
    Log::Warning(what, " ", v, " is below ", lo, "; using ", lo);
    return lo;
  }
  return v;
}

float Positive(float v, const char* what) {
  // Written as !(v > 0) so that NaN is caught too; infinity passes that test and needs the second
  // one.
  if (!(v > 0) || !std::isfinite(v)) {
    Log::Warning(what, " ", v, " must be a positive number; using 1");
    return 1;
  }
  return v;
}

}  // namespace

// Finds the box first, then measures the farthest vertex from the box's centre in a second pass.
// That radius can be smaller than half the box's diagonal when no vertex sits in a corner. An
// empty mesh gives the default, all-zero bounds.
Bounds ComputeBounds(const MeshData& mesh) {
  Bounds b;
  if (mesh.vertices.empty()) return b;
  b.min = b.max = mesh.vertices[0].position;
  for (const Vertex& v : mesh.vertices) {
    b.min = glm::min(b.min, v.position);
    b.max = glm::max(b.max, v.position);
  }
  b.center = (b.min + b.max) * 0.5f;
  float r2 = 0;
  for (const Vertex& v : mesh.vertices) {
    const Vec3 d = v.position - b.center;
    r2 = std::max(r2, glm::dot(d, d));
  }
  b.radius = std::sqrt(r2);
  return b;
}

// Checks run from cheap counts to full scans and stop at the first fault. Index range is tested
// before the vertex values, so a mesh that passes can be indexed without further checks.
std::string ValidateMesh(const MeshData& mesh) {
  const std::string name = mesh.name.empty() ? std::string("(unnamed)") : mesh.name;
  if (mesh.vertices.empty()) return Cat("mesh '", name, "' has no vertices");
  if (mesh.indices.empty()) return Cat("mesh '", name, "' has no triangles");
  if (mesh.indices.size() % 3 != 0)
    return Cat("mesh '", name, "' has ", mesh.indices.size(), " indices, not a multiple of 3");
  if (mesh.vertices.size() > 0x7fffffffu) return Cat("mesh '", name, "' has too many vertices");
  for (std::size_t i = 0; i < mesh.indices.size(); ++i) {
    if (mesh.indices[i] >= mesh.vertices.size())
      return Cat("mesh '", name, "' index ", i, " refers to vertex ", mesh.indices[i], " of ", mesh.vertices.size());
  }
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vertex& v = mesh.vertices[i];
    if (!Finite(v.position) || !Finite(v.normal) || !std::isfinite(v.uv.x) || !std::isfinite(v.uv.y))
      return Cat("mesh '", name, "' vertex ", i, " is not a finite number");
  }
  return {};
}

// Compares each face's geometric normal with the sum of its three vertex normals, so one odd
// normal need not decide the result. Indices must already be in range, and a trailing incomplete
// triple is left as it is.
void OrientToNormals(MeshData& mesh) {
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const Vertex& a = mesh.vertices[mesh.indices[t]];
    const Vertex& b = mesh.vertices[mesh.indices[t + 1]];
    const Vertex& c = mesh.vertices[mesh.indices[t + 2]];
    const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
  }
}

MeshData MakeBox(const Vec3& size) {
  MeshData m;
  m.name = "box";
  const Vec3 h = size * 0.5f;
  // The two half sizes follow cross(n, up) and up. For the side faces along x the first of these
  // is the z axis, hence h.z before h.y. Faces share no vertices, which gives 24 in all and keeps
  // the edges hard.
  AddFace(m, {h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, h.z, h.y);
  AddFace(m, {-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
  AddFace(m, {0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y);
  AddFace(m, {0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, h.x, h.y);
  AddFace(m, {0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, h.x, h.z);
  AddFace(m, {0, -h.y, 0}, {0, -1, 0}, {0, 0, -1}, h.x, h.z);
  return m;
}

MeshData MakeCube(float size) {
  MeshData m = MakeBox({size, size, size});
  m.name = "cube";
  return m;
}

MeshData MakePlane(float width, float depth, int subdivisions, const Vec2& uvRepeat) {
  MeshData m;
  m.name = "plane";
  width = Positive(width, "plane width");
  depth = Positive(depth, "plane depth");
  // Below 1 is raised with a warning, above 1024 is capped silently. A value of s makes (s+1) *
  // (s+1) vertices, so 1 gives four vertices and two triangles.
  const int s = std::min(AtLeast(subdivisions, 1, "plane subdivisions"), 1024);
  for (int j = 0; j <= s; ++j) {
    for (int i = 0; i <= s; ++i) {
      const float fx = float(i) / float(s), fz = float(j) / float(s);
      m.vertices.push_back({{(fx - 0.5f) * width, 0, (fz - 0.5f) * depth}, {0, 1, 0}, {fx * uvRepeat.x, fz * uvRepeat.y}});
    }
  }
  GridIndices(m, 0, s, s);
  // Needed here: the grid's first edge runs along +x and its diagonal along +x+z, whose cross
  // product points down, so the triangles have to be flipped to face up.
  OrientToNormals(m);
  return m;
}

MeshData MakeQuad(float width, float height) {
  MeshData m;
  m.name = "quad";
  AddFace(m, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, Positive(width, "quad width") * 0.5f,
          Positive(height, "quad height") * 0.5f);
  return m;
}

MeshData MakeCylinder(float radius, float height, int segments) {
  MeshData m;
  m.name = "cylinder";
  radius = Positive(radius, "cylinder radius");
  height = Positive(height, "cylinder height");
  const int n = std::min(AtLeast(segments, 3, "cylinder segments"), 512);
  const float hy = height * 0.5f;
  for (int r = 0; r <= 1; ++r) {
    // Each ring has n + 1 vertices. The last one sits where the first does but has u = 1 instead
    // of 0, so the texture closes at the seam rather than running backwards across the final
    // segment.
    for (int s = 0; s <= n; ++s) {
      const float a = 2 * kPi * float(s) / float(n);
      const Vec3 dir{std::cos(a), 0, std::sin(a)};
      m.vertices.push_back({dir * radius + Vec3(0, r ? hy : -hy, 0), dir, {float(s) / float(n), float(r)}});
    }
  }
  GridIndices(m, 0, 1, n);
  // The caps bring their own rim vertices because their normals point along y, while those of the
  // wall point outward.
  AddCap(m, radius, hy, 1, n);
  AddCap(m, radius, -hy, -1, n);
  OrientToNormals(m);
  return m;
}

namespace {
// Rows from the south pole to the north pole; the lower half moves down and the upper half
// up by `stretch`, which turns a sphere into a capsule.
MeshData RoundShape(float radius, float stretch, int segments, int rings) {
  MeshData m;
  const int n = std::min(AtLeast(segments, 3, "sphere segments"), 512);
  const int half = std::min(AtLeast(rings / 2, 1, "sphere rings"), 256);
  const float total = 2 * radius + 2 * stretch;
  int rows = 0;
  for (int side = 0; side < 2; ++side) {
    for (int r = 0; r <= half; ++r) {
      if (side == 1 && r == 0 && stretch == 0) continue;  // a sphere shares its equator row
      // Sweeps latitude from -90 to +90 degrees over both halves. With half = 8, side 0 covers -90
      // to 0 and side 1 covers 0 to +90. A sphere ends up with 17 rows; a capsule keeps both
      // equator rows, 18 in all, and the band between them is its straight wall.
      const float phi = -0.5f * kPi + 0.5f * kPi * float(side * half + r) / float(half);
      const float y = std::sin(phi), ring = std::cos(phi);
      const float offset = side == 0 ? -stretch : stretch;
      for (int s = 0; s <= n; ++s) {
        const float a = 2 * kPi * float(s) / float(n);
        const Vec3 normal{ring * std::cos(a), y, ring * std::sin(a)};
        const Vec3 pos = normal * radius + Vec3(0, offset, 0);
        // Texture v follows height over the full length, so it is 0 at the bottom pole and 1 at
        // the top, and the wall of a capsule gets its proportional share.
        m.vertices.push_back({pos, normal, {float(s) / float(n), (pos.y + total * 0.5f) / total}});
      }
      ++rows;
    }
  }
  GridIndices(m, 0, rows - 1, n);
  // Drop the slivers at the poles, where a whole row collapses to one point.
  std::vector<std::uint32_t> kept;
  kept.reserve(m.indices.size());
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
               c = m.vertices[m.indices[t + 2]].position;
    if (glm::length(glm::cross(b - a, c - a)) > 1e-12f) kept.insert(kept.end(), &m.indices[t], &m.indices[t] + 3);
  }
  m.indices.swap(kept);
  OrientToNormals(m);
  return m;
}
}  // namespace

// RoundShape halves `rings` with integer division, so an odd count loses one: 5 gives two bands
// per hemisphere.
MeshData MakeSphere(float radius, int segments, int rings) {
  MeshData m = RoundShape(Positive(radius, "sphere radius"), 0, segments, rings);
  m.name = "sphere";
  return m;
}

MeshData MakeCapsule(float radius, float height, int segments, int rings) {
  radius = Positive(radius, "capsule radius");
  height = Positive(height, "capsule height");
  // The stretch is half of the straight section. Radius 0.5 and height 2 give 0.5, for a total of
  // 2 * 0.5 + 2 * 0.5 = 2. A height below the diameter gives 0, which is a plain sphere.
  MeshData m = RoundShape(radius, std::max(0.0f, height * 0.5f - radius), segments, std::max(rings, 2));
  m.name = "capsule";
  return m;
}

MeshData MakeWedge(const Vec3& size) {
  MeshData m;
  m.name = "wedge";
  const Vec3 h = size * 0.5f;
  AddFace(m, {0, -h.y, 0}, {0, -1, 0}, {0, 0, -1}, h.x, h.z);
  AddFace(m, {0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y);
  // The slope climbs from the front bottom edge to the back top edge.
  const Vec3 slopeN = glm::normalize(Vec3(0, size.z, -size.y));
  // These corners follow the slope, whose normal (0, size.z, -size.y) is perpendicular to its
  // direction (0, size.y, size.z). For size.y = 3 and size.z = 4 it normalises to (0, 0.8, -0.6).
  const Vec3 p[4] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}};
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  AddQuad(m, p, slopeN, uv);
  // Both sides list their corners in the same order; AddTriangle reverses one of them to match its
  // normal.
  for (float sx : {-1.0f, 1.0f}) {
    const Vec2 tuv[3] = {{0, 0}, {1, 0}, {1, 1}};
    AddTriangle(m, {sx * h.x, -h.y, -h.z}, {sx * h.x, -h.y, h.z}, {sx * h.x, h.y, h.z}, {sx, 0, 0}, tuv);
  }
  return m;
}

// `part` must be a different object from `into`, because the loop reads one while growing the
// other. Indices are shifted by the old vertex count: with 8 vertices present, index 2 of the part
// becomes 10.
void AppendMesh(MeshData& into, const MeshData& part, const Mat4& transform) {
  const auto base = std::uint32_t(into.vertices.size());
  // The inverse transpose keeps normals perpendicular to the surface under uneven scaling. Scaling
  // x by 2 turns a normal along (1,1,0) into (0.5,1,0) before it is normalised.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (const Vertex& v : part.vertices) {
    Vertex out = v;
    out.position = Vec3(transform * Vec4(v.position, 1));
    const Vec3 n = normalMatrix * v.normal;
    out.normal = glm::length(n) > 0 ? glm::normalize(n) : v.normal;
    into.vertices.push_back(out);
  }
  // A mirroring transform turns every triangle inside out; swap two corners to undo it.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
  for (std::size_t t = 0; t + 2 < part.indices.size(); t += 3) {
    into.indices.push_back(base + part.indices[t]);
    into.indices.push_back(base + part.indices[t + (mirrored ? 2 : 1)]);
    into.indices.push_back(base + part.indices[t + (mirrored ? 1 : 2)]);
  }
}

}  // namespace ks
