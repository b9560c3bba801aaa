// 2D drawing in screen pixels for the UI.
#include "tests/render/gl_fixture.h"

namespace ks::test {
namespace {

// Renders an empty scene through one camera before each test, so the sprites land on a screen
// already cleared to the camera's background.
class Sprites : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so it has to be checked again
    // here before the renderer is used.
    if (IsSkipped()) return;
    Camera c = Front();
    R().Render({&c, 1});
  }
};

TEST_F(Sprites, ARectCoversExactlyItsPixels) {
  SpriteBatch& s = R().Sprites();
  s.Begin(kScreenW, kScreenH);
  // x, y, width, height: columns 10 to 39 and rows 20 to 35, with the far edges at 40 and 36 left
  // out.
  s.DrawRect({10, 20, 30, 16}, {1, 0, 0, 1});
  s.End();
  const Image img = Screen();
  struct Probe {
    int x, y;
    bool inside;
  };
  // Pixels just inside two opposite corners and one in the middle, then neighbours one step past
  // the left, right, top and bottom edges.
  for (const Probe& p : {Probe{10, 20, true}, Probe{39, 35, true}, Probe{25, 28, true}, Probe{9, 20, false},
                         Probe{40, 20, false}, Probe{10, 19, false}, Probe{10, 36, false}, Probe{39, 36, false}}) {
    EXPECT_EQ(Px(img, p.x, p.y).x > 0.5f, p.inside) << p.x << "," << p.y;
  }
}

TEST_F(Sprites, BlendByAlphaAndClipToNestedScissors) {
  SpriteBatch& s = R().Sprites();
  s.Begin(kScreenW, kScreenH);
  // Drawn before the scissors and outside their overlap, so the probe at (4, 4) also shows that a
  // later clip does not reach back to sprites already queued. Half white over black reads 0.5.
  s.DrawRect({0, 0, 8, 8}, {1, 1, 1, 0.5f});
  s.PushScissor({0, 16, 48, 48});
  s.PushScissor({24, 0, 96, 40});  // intersected: x 24..48, y 16..40
  // Covers the whole screen, so the clip alone decides where green appears.
  s.DrawRect({0, 0, kScreenW, kScreenH}, {0, 1, 0, 1});
  s.PopScissor();
  s.PopScissor();
  // Column 90 lies outside the first scissor, so this shows up just when both have been popped.
  s.DrawRect({90, 60, 6, 4}, {0, 0, 1, 1});  // unclipped again
  s.End();
  const Image img = Screen();
  EXPECT_NEAR(Px(img, 4, 4).x, 0.5f, 0.02f);
  EXPECT_GT(Px(img, 30, 20).y, 0.9f);
  EXPECT_GT(Px(img, 47, 39).y, 0.9f);
  EXPECT_LT(Px(img, 23, 20).y, 0.1f);
  EXPECT_LT(Px(img, 48, 20).y, 0.1f);
  EXPECT_LT(Px(img, 30, 15).y, 0.1f);
  EXPECT_LT(Px(img, 30, 40).y, 0.1f);
  EXPECT_GT(Px(img, 92, 62).z, 0.9f);
}

TEST_F(Sprites, DrawATextureSubRectangle) {
  // Top row red, green; bottom row blue, white.
  const std::uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::string error;
  auto tex = R().CreateTexture(2, 2, TextureFormat::RGBA8, px, {TextureFilter::Nearest, TextureWrap::Clamp, "quads"}, error);
  ASSERT_TRUE(tex) << error;
  SpriteBatch& s = R().Sprites();
  s.Begin(kScreenW, kScreenH);
  // The source rectangle is in texels, as x, y, width, height, and the white tint leaves the
  // colours as they are.
  s.DrawImage({0, 0, 10, 10}, *tex, {1, 0, 1, 1}, {1, 1, 1, 1});   // top-right texel
  s.DrawImage({20, 0, 10, 10}, *tex, {0, 1, 1, 1}, {1, 1, 1, 1});  // bottom-left texel
  // Without a source rectangle the whole texture is drawn: each texel covers 10 by 10 pixels, and
  // Nearest keeps those blocks flat for the probes.
  s.DrawImage({40, 0, 20, 20}, *tex);
  s.End();
  EXPECT_EQ(s.DrawCalls(), 1);  // one texture, one clip: one batch
  const Image img = Screen();
  EXPECT_TRUE(Near(Px(img, 5, 5), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 25, 5), {0, 0, 1, 1}));
  EXPECT_TRUE(Near(Px(img, 44, 4), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 56, 16), {1, 1, 1, 1}));
}

TEST_F(Sprites, AGlyphAtlasTakesUpdatesAndTintsByCoverage) {
  std::string error;
  auto atlas = R().CreateTexture(8, 8, TextureFormat::R8, nullptr, {TextureFilter::Nearest, TextureWrap::Clamp, "glyphs"}, error);
  ASSERT_TRUE(atlas) << error;
  std::vector<std::uint8_t> zero(64, 0), full(16, 255);
  // The atlas was created without pixels, so every texel is given a value before any is drawn.
  ASSERT_TRUE(R().UpdateTexture(*atlas, 0, 0, 8, 8, zero.data()));
  ASSERT_TRUE(R().UpdateTexture(*atlas, 4, 0, 4, 4, full.data()));  // the top-right quarter
  SpriteBatch& s = R().Sprites();
  s.Begin(kScreenW, kScreenH);
  // 8 texels over 16 pixels doubles the size: the filled quarter, texels 4 to 7 across and 0 to 3
  // down, lands on columns 8 to 15 and rows 0 to 7. Elsewhere coverage is 0 and the black
  // background stays.
  s.DrawImage({0, 0, 16, 16}, *atlas, {1, 1, 0, 1});
  s.End();
  const Image img = Screen();
  EXPECT_TRUE(Near(Px(img, 12, 2), {1, 1, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 2, 2), {0, 0, 0, 1}));
  EXPECT_TRUE(Near(Px(img, 12, 12), {0, 0, 0, 1}));

  // The refusals below are expected, so their messages are kept off the console; Log::Contains
  // still finds them. The switch outlives this test and is turned back on at the end.
  Log::SetEcho(false);
  // 6 + 4 = 10 runs past the 8 texels in both directions; the next two calls try a negative origin
  // and null data.
  EXPECT_FALSE(R().UpdateTexture(*atlas, 6, 6, 4, 4, full.data()));
  EXPECT_FALSE(R().UpdateTexture(*atlas, -1, 0, 1, 1, full.data()));
  EXPECT_FALSE(R().UpdateTexture(*atlas, 0, 0, 1, 1, nullptr));
  EXPECT_TRUE(Log::Contains("glyphs"));
  Log::SetEcho(true);
}

}  // namespace
}  // namespace ks::test
