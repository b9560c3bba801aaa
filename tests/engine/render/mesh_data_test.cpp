/*
 * Builds the basic shapes and checks their geometry triangle by triangle. The cross product of two
 * edges gives the side a triangle faces, which is compared with a direction known to be outward
 * and, for the solid shapes, with the vertex normals. Other tests cover replaced sizes, the
 * messages of ValidateMesh and merging a mirrored part.
 */
#include "engine/render/mesh_data.h"

#include "engine/core/log.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace ks {
namespace {

// A plain function pointer is enough for the factory, since the lambdas in the list capture
// nothing.
struct Primitive {
  const char* name;
  MeshData (*make)();
};

class Primitives : public ::testing::TestWithParam<Primitive> {};

// Back faces are culled, so a triangle wound inward would make a hole in the shape.
TEST_P(Primitives, AreValidAndWoundOutward) {
  const MeshData m = GetParam().make();
  ASSERT_TRUE(ValidateMesh(m).empty()) << ValidateMesh(m);
  // The mean of the corners lies strictly inside a convex shape.
  Vec3 inside(0);
  for (const Vertex& v : m.vertices) inside += v.position / float(m.vertices.size());
  int inward = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const Vec3 a = m.vertices[m.indices[t]].position, p = m.vertices[m.indices[t + 1]].position,
               c = m.vertices[m.indices[t + 2]].position;
    // Its direction follows the corner order: swapping two corners flips it, which is how an
    // inward triangle is found.
    const Vec3 face = glm::cross(p - a, c - a);
    // Every shape here is convex: its faces point away from its centre.
    if (glm::dot(face, (a + p + c) / 3.0f - inside) <= 0) ++inward;
    // A positive dot product allows smooth normals to lean away from the face, but by less than 90
    // degrees.
    for (std::uint32_t k = 0; k < 3; ++k)
      EXPECT_GT(glm::dot(face, m.vertices[m.indices[t + k]].normal), 0) << "normal disagrees with winding";
  }
  EXPECT_EQ(inward, 0);
}

INSTANTIATE_TEST_SUITE_P(
    All, Primitives,
    ::testing::Values(Primitive{"box", [] { return MakeBox({2, 1, 3}); }}, Primitive{"cube", [] { return MakeCube(); }},
                      Primitive{"cylinder", [] { return MakeCylinder(0.5f, 2, 12); }},
                      Primitive{"sphere", [] { return MakeSphere(1, 16, 10); }},
                      Primitive{"capsule", [] { return MakeCapsule(0.5f, 3, 12, 6); }},
                      Primitive{"wedge", [] { return MakeWedge({1, 2, 3}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshData, FlatShapesFaceTheirDocumentedWay) {
  const MeshData plane = MakePlane(4, 2, 3);
  const MeshData quad = MakeQuad(1, 1);
  for (const auto& [m, n] : {std::pair{&plane, Vec3(0, 1, 0)}, std::pair{&quad, Vec3(0, 0, -1)}}) {
    ASSERT_TRUE(ValidateMesh(*m).empty());
    for (std::size_t t = 0; t < m->indices.size(); t += 3) {
      const Vec3 a = m->vertices[m->indices[t]].position, b = m->vertices[m->indices[t + 1]].position,
                 c = m->vertices[m->indices[t + 2]].position;
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0) << m->name;
    }
  }
  // 3 x 3 cells of two triangles, 6 indices each: 54 in total.
  EXPECT_EQ(plane.indices.size(), 3u * 3u * 6u);
}

TEST(MeshData, BadSizesFallBackWithAWarning) {
  Log::SetEcho(false);
  Log::Clear();
  // Radius and segment count are both unusable, and each needs its own warning while the result is
  // still a valid mesh.
  const MeshData m = MakeCylinder(-1, 2, 1);
  EXPECT_TRUE(ValidateMesh(m).empty());
  EXPECT_TRUE(Log::Contains("cylinder radius -1"));
  EXPECT_TRUE(Log::Contains("cylinder segments 1"));
  Log::SetEcho(true);
}

TEST(MeshData, ValidationNamesTheFault) {
  MeshData m = MakeCube();
  m.name = "crate";
  // A cube's index count divides by 3, so one extra index leaves a remainder of 1.
  m.indices.push_back(0);
  EXPECT_NE(ValidateMesh(m).find("not a multiple of 3"), std::string::npos);
  m.indices.push_back(0);
  // With three extra indices the count divides by 3 again, so validation gets as far as the index
  // 999.
  m.indices.push_back(999);
  EXPECT_NE(ValidateMesh(m).find("refers to vertex 999"), std::string::npos);
  m = MakeCube();
  m.vertices[3].position.x = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE(ValidateMesh(m).find("vertex 3 is not a finite number"), std::string::npos);
  EXPECT_NE(ValidateMesh(MeshData{}).find("no vertices"), std::string::npos);
}

TEST(MeshData, AppendKeepsPartsOutwardEvenWhenMirrored) {
  MeshData into;
  // The scale applies first and the move second, so the cube is mirrored in place and then centred
  // at x = 5. Mirroring reverses the winding, and AppendMesh has to turn it back or the faces
  // would be culled.
  const Mat4 mirror = glm::scale(glm::translate(Mat4(1), {5, 0, 0}), {-1, 1, 1});
  AppendMesh(into, MakeCube(), mirror);
  ASSERT_TRUE(ValidateMesh(into).empty());
  const Vec3 centre(5, 0, 0);
  for (std::size_t t = 0; t < into.indices.size(); t += 3) {
    const Vec3 a = into.vertices[into.indices[t]].position, b = into.vertices[into.indices[t + 1]].position,
               c = into.vertices[into.indices[t + 2]].position;
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre), 0);
  }
}

}  // namespace
}  // namespace ks
