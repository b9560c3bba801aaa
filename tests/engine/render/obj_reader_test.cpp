/*
 * Feeds short OBJ texts to ParseObj and inspects the mesh or the error message. Good input must
 * give shared corners, fanned polygons and usable normals. Bad input must return false with the
 * file name and the cause in the message. The last tests cover the limits and loading from disk.
 */
#include "engine/render/obj_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace ks {
namespace {

TEST(ObjReader, ReadsPositionsTexcoordsNormalsAndFansPolygons) {
  const char* text =
      "# a quad and a triangle\n"
      "o thing\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "vn 0 0 -1\n"
      "usemtl paint\n"
      "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
      "f -4//1 -3//1 -2//1\n";
  MeshData m;
  std::string error;
  ASSERT_TRUE(ParseObj(text, "quad.obj", m, error)) << error;
  // The triangle uses negative indices, which count back from the latest position: with four
  // positions, -4 is the first. Its corners carry no texcoord, so they differ from the quad's and
  // the vertex total is 4 + 3 = 7.
  EXPECT_EQ(m.indices.size(), 9u);  // the quad fans into two triangles, plus one
  EXPECT_EQ(m.name, "quad.obj");
  EXPECT_TRUE(ValidateMesh(m).empty());
  // Corners with the same position, texcoord and normal are shared.
  EXPECT_EQ(m.vertices.size(), 7u);
  EXPECT_EQ(m.vertices[2].uv, Vec2(1, 1));
  EXPECT_EQ(m.vertices[0].normal, Vec3(0, 0, -1));
}

TEST(ObjReader, FacesWithoutNormalsGetFlatOnesAlongTheirWinding) {
  MeshData m;
  std::string error;
  // Going 1, 3, 2 the edges are (0,0,1) and (1,0,0), whose cross product is (0,1,0).
  ASSERT_TRUE(ParseObj("v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 3 2\n", "flat.obj", m, error)) << error;
  ASSERT_EQ(m.vertices.size(), 3u);
  // Counter-clockwise seen from above: the normal points up.
  EXPECT_NEAR(m.vertices[0].normal.y, 1.0f, 1e-6f);
}

struct BadObj {
  const char* text;
  const char* expect;  // part of the message
};

class ObjReaderRejects : public ::testing::TestWithParam<BadObj> {};

TEST_P(ObjReaderRejects, WithTheFileAndLineNamed) {
  MeshData m;
  // A marker: if a failed parse wrote to the mesh, this name would be lost.
  m.name = "untouched";
  std::string error;
  EXPECT_FALSE(ParseObj(GetParam().text, "broken.obj", m, error));
  EXPECT_NE(error.find("broken.obj"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expect), std::string::npos) << error;
  EXPECT_EQ(m.name, "untouched");  // nothing half-read is handed out
}

// Some cases sit just past a limit: 1e39 is too large for a float, and -4 with three positions
// points before the first one. The last text ends at its first zero byte, since it is passed as a
// C string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjReaderRejects,
    ::testing::Values(BadObj{"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "broken.obj:3: vertex index 3 is out of range"},
                      BadObj{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", ":4: face has 2 corners"},
                      BadObj{"v 0 zero 0\n", ":1: vertex position component 2 'zero'"},
                      BadObj{"v 0 0 nan\n", "not a finite number"},
                      BadObj{"v 1e39 0 0\n", "not a finite number"},
                      BadObj{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "non-zero integer"},
                      BadObj{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/9 2 3\n", "texture coordinate index 9"},
                      BadObj{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1// 2 3\n", "empty normal index"},
                      BadObj{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", "out of range"},
                      BadObj{"v 0 0 0\n", "has no faces"}, BadObj{"", "has no faces"},
                      BadObj{"\x01\x02\xff garbage\n\x00\x00", "has no faces"}));

TEST(ObjReader, EnforcesSizeLimits) {
  MeshData m;
  std::string error;
  ObjLimits tight;
  tight.maxVertices = 4;
  // Four positions alone would fit the limit, but the two triangles have six corners and no
  // normals in the file.
  EXPECT_FALSE(ParseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n", "big.obj", m, error, tight));
  EXPECT_NE(error.find("more than 4 vertices"), std::string::npos) << error;
  // Resets the vertex limit, so the 16-byte text can fail just on the 8-byte limit.
  tight = {};
  tight.maxBytes = 8;
  EXPECT_FALSE(ParseObj("v 0 0 0\nv 1 0 0\n", "long.obj", m, error, tight));
  EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
}

TEST(ObjReader, LoadsFilesAndNamesAMissingOne) {
  const std::string path = std::string(KS_BINARY_DIR) + "/obj_reader_test.obj";
  {
    // The inner scope closes the stream, so the text is on disk before LoadObjFile reads it.
    std::ofstream out(path);
    out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  }
  MeshData m;
  std::string error;
  EXPECT_TRUE(LoadObjFile(path, m, error)) << error;
  EXPECT_EQ(m.indices.size(), 3u);
  std::remove(path.c_str());
  EXPECT_FALSE(LoadObjFile(path, m, error));
  EXPECT_NE(error.find(path), std::string::npos);
}

}  // namespace
}  // namespace ks
