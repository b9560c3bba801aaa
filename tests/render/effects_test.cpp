// Lines and particles.
#include "tests/render/gl_fixture.h"

namespace ks::test {
namespace {

using Effects = GlTest;

TEST_F(Effects, ALineDrawsAStripAlongItsPoints) {
  LineStrip line;
  line.points = {{-3, 0, 8}, {0, 0, 8}, {3, 0, 8}};
  line.width = 0.5f;
  auto mat = Unlit({1, 1, 0, 1});
  R().SubmitLine(line, *mat);
  const Image img = Shot(Front());
  for (int x : {12, 32, 50}) EXPECT_TRUE(Near(Px(img, x, 32), {1, 1, 0, 1})) << x;
  EXPECT_LT(Luma(Px(img, 32, 26)), 0.01f);
  EXPECT_LT(Luma(Px(img, 32, 38)), 0.01f);
}

TEST_F(Effects, ALineTextureScrollsWithTheMaterialOffset) {
  // Two texels along the line: opaque, then clear.
  const std::uint8_t px[8] = {255, 255, 255, 255, 255, 255, 255, 0};
  std::string error;
  auto tex = R().CreateTexture(2, 1, TextureFormat::RGBA8, px, {TextureFilter::Nearest, TextureWrap::Repeat, "dash"}, error);
  ASSERT_TRUE(tex) << error;
  LineStrip line;
  line.points = {{-4, 0, 8}, {4, 0, 8}};
  auto mat = Unlit({0, 1, 0, 1});
  mat->texture = tex;
  mat->blend = BlendMode::Alpha;
  R().SubmitLine(line, *mat);
  const Image before = Shot(Front());
  mat->textureOffset.x = 0.5f;
  const Image after = Shot(Front());
  // A quarter of the way along: in the opaque half first, in the clear half after the scroll.
  EXPECT_GT(Px(before, 20, 32).y, 0.9f);
  EXPECT_LT(Px(after, 20, 32).y, 0.1f);
  EXPECT_LT(Px(before, 44, 32).y, 0.1f);
  EXPECT_GT(Px(after, 44, 32).y, 0.9f);
}

TEST_F(Effects, ParticlesDrawAsCameraFacingPuffs) {
  ParticleSettings s;
  s.rate = 0;
  s.velocity = Vec3(0);
  s.velocityJitter = Vec3(0);
  s.emitRadius = 0;
  s.sizeOverLife = {{0, 2}};
  s.colorOverLife = {{0, {1, 1, 1, 1}}};
  ParticleEmitter smoke(s);
  smoke.Update(0, {0, 0, 6});
  smoke.Burst(3);
  auto mat = Unlit({1, 1, 1, 1});
  mat->texture = R().SmokeTexture();
  mat->blend = BlendMode::Alpha;
  R().SubmitParticles(smoke, *mat);
  Camera side = Front();
  const Image img = Shot(side);
  EXPECT_GT(Luma(Px(img, 32, 32)), 0.5f);  // the soft puff is dense in its middle
  EXPECT_LT(Luma(Px(img, 32, 2)), 0.01f);
  // Seen from the side the quad still faces the camera.
  side.position = {-6, 0, 6};
  side.rotation = EulerToQuat({0, 90, 0});
  EXPECT_GT(Luma(Px(Shot(side), 32, 32)), 0.5f);
}

}  // namespace
}  // namespace ks::test
