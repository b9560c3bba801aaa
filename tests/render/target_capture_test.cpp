// Render targets as textures, high-resolution captures and PNG files.
#include "tests/render/gl_fixture.h"

#include <cstdio>

namespace ks::test {
namespace {

using Targets = GlTest;

// A target whose picture has a red box in its upper half on green.
std::shared_ptr<RenderTarget> UpperRedOnGreen(Renderer& r, const Mesh& box, const Material& red) {
  std::string error;
  auto target = r.CreateRenderTarget(32, 32, error);
  // Not an ASSERT, because those return without a value and this function has one to return.
  EXPECT_TRUE(target) << error;
  // The box stays queued after the Render below, so a caller that goes on to draw the scene must
  // mask out layer 4.
  r.Submit(box, red, At({0, 1.2f, 5}), 4);  // on a layer only the target's camera sees
  Camera map = GlTest::Front();
  map.clearColor = {0, 1, 0, 1};
  map.cullingMask = 4;
  map.target = target;
  map.depth = -1;
  // Drawn at once, so the target already holds its picture when the caller gets it.
  r.Render({&map, 1});
  return target;
}

TEST_F(Targets, ATargetIsUsableAsAMaterialTextureTheRightWayUp) {
  auto box = MakeMesh(MakeCube());
  auto red = Unlit({1, 0, 0, 1});
  auto target = UpperRedOnGreen(R(), *box, *red);
  auto screen = MakeMesh(MakeQuad(2, 2));
  auto shown = Unlit({1, 1, 1, 1});
  shown->texture = target->ColorTexture();
  R().Submit(*screen, *shown, At({0, 0, 1.7f}));
  Camera c = Front();
  // Leaves out the helper's box, which is still queued, so red can reach the screen just through
  // the quad's texture.
  c.cullingMask = 1;
  const Image img = Shot(c);
  // GL counts texture rows from the bottom and this picture from the top. A flip missed or made
  // twice on the way would swap the colours of these two probes.
  EXPECT_TRUE(Near(Px(img, 32, 20), {1, 0, 0, 1}, 0.1f));  // the box, still on top
  EXPECT_TRUE(Near(Px(img, 32, 48), {0, 1, 0, 1}, 0.1f));
}

TEST_F(Targets, ACameraNeverSamplesTheTargetItDrawsInto) {
  std::string error;
  auto target = R().CreateRenderTarget(16, 16, error);
  ASSERT_TRUE(target) << error;
  auto quad = MakeMesh(MakeQuad(4, 4));
  auto loop = Unlit({1, 0, 0, 1});
  // Sets up the loop: the quad's texture is the colour buffer that the camera below draws into,
  // and GL leaves the result of such a read undefined.
  loop->texture = target->ColorTexture();
  R().Submit(*quad, *loop, At({0, 0, 2}));
  Camera c = Front();
  c.target = target;
  Log::SetEcho(false);
  // Empties the log so that a message left by an earlier test cannot satisfy the check below.
  Log::Clear();
  R().RenderCamera(c);
  // Back on before the checks, so the ASSERT further down cannot return with the echo still off.
  Log::SetEcho(true);
  EXPECT_TRUE(Log::Contains("while a camera draws into it"));
  Image img;
  ASSERT_TRUE(R().ReadPixels(target.get(), img, error)) << error;
  EXPECT_TRUE(Near(Px(img, 8, 8), {1, 0, 0, 1}));  // drawn with white in place of itself
}

TEST_F(Targets, ATargetIsDrawableInTheHudTheRightWayUp) {
  auto box = MakeMesh(MakeCube());
  auto red = Unlit({1, 0, 0, 1});
  auto target = UpperRedOnGreen(R(), *box, *red);
  SpriteBatch& s = R().Sprites();
  s.Begin(kScreenW, kScreenH);
  // The 32 by 32 target is drawn at its own size, one pixel to one. Column 80 is its middle, row
  // 10 is in the upper half with the box, and row 28 is in the green below.
  s.DrawImage({64, 0, 32, 32}, *target->ColorTexture());
  s.End();
  const Image img = Screen();
  EXPECT_TRUE(Near(Px(img, 80, 10), {1, 0, 0, 1}, 0.1f));
  EXPECT_TRUE(Near(Px(img, 80, 28), {0, 1, 0, 1}, 0.1f));
}

TEST_F(Targets, CaptureRendersACameraAtAnySupportedSize) {
  auto box = MakeMesh(MakeCube());
  auto mat = Unlit({1, 1, 1, 1});
  R().Submit(*box, *mat, At({0, 0, 5}));
  Image img;
  std::string error;
  // Taller than wide, so a width and height swapped on the way would show in the checks on the
  // image's size.
  ASSERT_TRUE(R().CaptureCamera(Front(), 300, 400, img, error)) << error;
  EXPECT_EQ(img.width, 300);
  EXPECT_EQ(img.height, 400);
  // The box is straight ahead, so it covers the middle of the capture, (150, 200), whatever the
  // shape of the picture.
  EXPECT_GT(Luma(Px(img, 150, 200)), 0.9f);
  EXPECT_LT(Luma(Px(img, 2, 2)), 0.01f);
}

TEST_F(Targets, CaptureBeyondTheGpuLimitFailsWithTheSizeNamed) {
  Image img;
  std::string error;
  // Asked of the renderer at run time because the limit differs between GPUs; one more is the
  // smallest width that must fail.
  const int tooWide = R().MaxTextureSize() + 1;
  EXPECT_FALSE(R().CaptureCamera(Front(), tooWide, 16, img, error));
  EXPECT_NE(error.find(std::to_string(tooWide)), std::string::npos) << error;
  EXPECT_FALSE(R().CaptureCamera(Front(), 0, 16, img, error));
  // Checked after both failures: neither may leave pixels in the caller's image.
  EXPECT_TRUE(img.Empty());
}

TEST_F(Targets, TheScreenCapturesToAReadablePng) {
  Camera c = Front();
  c.clearColor = {0.25f, 0.5f, 0.75f, 1};
  R().Render({&c, 1});
  SpriteBatch& s = R().Sprites();
  s.Begin(kScreenW, kScreenH);
  s.DrawRect({0, 0, 8, 8}, {1, 1, 0, 1});
  s.End();
  // Read after End, so the picture holds both the camera's clear and the yellow rectangle drawn
  // over it.
  const Image shot = Screen();
  const std::string path = std::string(KS_BINARY_DIR) + "/render_capture_test.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, shot, error)) << error;
  Image back;
  ASSERT_TRUE(ReadPng(path, back, error)) << error;
  EXPECT_EQ(back.width, kScreenW);
  EXPECT_EQ(back.height, kScreenH);
  // PNG is lossless, so the pixels must come back exactly, with no tolerance.
  EXPECT_EQ(back.pixels, shot.pixels);
  EXPECT_TRUE(Near(Px(back, 2, 2), {1, 1, 0, 1}, 0.01f));  // the file's top row is the screen's top
  std::remove(path.c_str());
}

}  // namespace
}  // namespace ks::test
