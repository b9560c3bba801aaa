/*
 * Checks how BuildLineVertices turns a list of points into a ribbon. Each distinct point gives two
 * vertices, one per edge, appended to the caller's vector, and the return value is the number
 * added. The tests cover orientation, texture coordinates and input that yields no ribbon.
 */
#include "engine/render/line_strip.h"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(LineStrip, TurnsToFaceTheCameraAtItsWidth) {
  LineStrip line;
  line.points = {{0, 0, 10}, {0, 0, 20}, {0, 5, 30}};
  line.width = 2;
  const Vec3 eye(0, 10, 0);
  std::vector<EffectVertex> v;
  ASSERT_EQ(BuildLineVertices(line, eye, v), 6);
  for (int i = 0; i < 3; ++i) {
    const Vec3 side = v[2 * i + 1].position - v[2 * i].position;
    EXPECT_NEAR(glm::length(side), 2, 1e-4f);
    // A dot product near 0 means the ribbon's width is at right angles to the view direction from
    // that point.
    EXPECT_NEAR(glm::dot(glm::normalize(side), glm::normalize(eye - line.points[std::size_t(i)])), 0, 1e-4f);
  }
}

TEST(LineStrip, LiesFlatAcrossAGivenNormal) {
  LineStrip line;
  line.points = {{0, 0, 0}, {0, 0, 10}};
  line.alignment = LineAlignment::Normal;
  line.normal = {0, 1, 0};
  std::vector<EffectVertex> v;
  ASSERT_EQ(BuildLineVertices(line, {50, 50, 50}, v), 4);
  for (const EffectVertex& p : v) EXPECT_NEAR(p.position.y, 0, 1e-5f);
}

TEST(LineStrip, TexturesStretchOrTileAlongTheLength) {
  LineStrip line;
  line.points = {{0, 0, 0}, {0, 0, 3}, {0, 0, 4}};
  std::vector<EffectVertex> v;
  BuildLineVertices(line, {5, 0, 0}, v);
  // The segments are 3 and 1 long, so the second point lies at 3 / 4 of the length.
  EXPECT_FLOAT_EQ(v[2].uv.x, 0.75f);
  EXPECT_FLOAT_EQ(v[4].uv.x, 1.0f);
  line.textureMode = LineTextureMode::Tile;
  line.tileLength = 0.5f;
  v.clear();
  BuildLineVertices(line, {5, 0, 0}, v);
  // Tiling divides the distance by the tile length: 4 / 0.5 = 8.
  EXPECT_FLOAT_EQ(v[4].uv.x, 8.0f);
  EXPECT_FLOAT_EQ(v[0].uv.y, 0.0f);
  EXPECT_FLOAT_EQ(v[1].uv.y, 1.0f);
}

TEST(LineStrip, SkipsRepeatsAndDrawsNothingWithoutALength) {
  LineStrip line;
  std::vector<EffectVertex> v;
  line.points = {{1, 1, 1}};
  EXPECT_EQ(BuildLineVertices(line, {}, v), 0);
  line.points = {{1, 1, 1}, {1, 1, 1}};
  EXPECT_EQ(BuildLineVertices(line, {}, v), 0);
  line.points = {{0, 0, 1}, {0, 0, 1}, {0, 0, 2}, {0, 0, 2}, {0, 0, 3}};
  // Two of the five points repeat their neighbour, leaving 3 points and 6 vertices.
  EXPECT_EQ(BuildLineVertices(line, {5, 0, 0}, v), 6);
  line.width = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(BuildLineVertices(line, {5, 0, 0}, v), 0);
  EXPECT_EQ(v.size(), 6u);  // failed builds append nothing
}

}  // namespace
}  // namespace ks
