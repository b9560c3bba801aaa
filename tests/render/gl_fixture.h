// Shared set-up of the render tests: one offscreen window and renderer per test process,
// helpers to render a camera into a small picture and to read its pixels.
#pragma once
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ks::test {

class GlTest : public ::testing::Test {
public:
  static constexpr int kScreenW = 96;
  static constexpr int kScreenH = 64;

  // A camera at the origin looking along +z that clears to black.
  static Camera Front();

protected:
  void SetUp() override;
  void TearDown() override;

  static Renderer& R();
  // Renders `camera` into a fresh width x height target and returns the picture.
  Image Shot(Camera camera, int width = 64, int height = 64);
  Image Screen();
  std::shared_ptr<Mesh> MakeMesh(const MeshData& data);
  static std::shared_ptr<Material> Unlit(const Color& c);
  static std::shared_ptr<Material> Lit(const Color& c);
};

// Pixel (x, y), top-left origin, as 0..1 floats.
Vec4 Px(const Image& img, int x, int y);
float Luma(const Vec4& c);
float MeanLuma(const Image& img);
bool Near(const Vec4& a, const Color& b, float tolerance = 0.03f);
Mat4 At(const Vec3& position, const Vec3& scale = Vec3(1));

}  // namespace ks::test
