// CPU-side meshes: the vertex layout, procedural primitives and bounds.
// Triangles list their corners so that cross(b - a, c - a) points out of the surface; the
// renderer culls the other side. Texture v runs upward (v = 0 at the bottom of a face).
// Depends on ks_core math only; touches no GL.
#pragma once
#include "engine/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ks {

struct Vertex {
  Vec3 position{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0, 0};
};

struct MeshData {
  std::string name;  // named in error messages
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
};

struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center{0, 0, 0};
  float radius = 0;  // of the sphere around center that holds every vertex
};

Bounds ComputeBounds(const MeshData& mesh);

// Empty when the mesh can be drawn; otherwise the first fault, naming the mesh.
std::string ValidateMesh(const MeshData& mesh);

// Flips triangles whose winding disagrees with their vertex normals.
void OrientToNormals(MeshData& mesh);

// Every primitive is centred on the origin unless stated otherwise.
MeshData MakeBox(const Vec3& size = {1, 1, 1});
MeshData MakeCube(float size = 1);
// Flat on the ground (x by z), facing up; uvRepeat tiles the texture across it.
MeshData MakePlane(float width, float depth, int subdivisions = 1, const Vec2& uvRepeat = {1, 1});
// Upright (x by y), facing -z: toward a camera that looks along +z.
MeshData MakeQuad(float width, float height);
// Along y, with caps.
MeshData MakeCylinder(float radius, float height, int segments = 16);
MeshData MakeSphere(float radius, int segments = 24, int rings = 16);
// Along y; height is the full length including both hemispheres (at least 2 * radius).
MeshData MakeCapsule(float radius, float height, int segments = 16, int rings = 8);
// A ramp: zero height at -z rising to size.y at +z.
MeshData MakeWedge(const Vec3& size = {1, 1, 1});

// Appends `part` to `into`, transformed by `transform` (normals follow), for building
// one mesh out of several pieces.
void AppendMesh(MeshData& into, const MeshData& part, const Mat4& transform);

}  // namespace ks
