/*
 * Runs the render tests on one window and renderer, created on first use and kept for the whole
 * process. Each test opens a frame in SetUp and closes it in TearDown; in between it submits
 * items, renders a camera into a target of its own and reads the pixels back. The pixel helpers
 * turn bytes into 0..1 floats for comparison.
 */
#include "tests/render/gl_fixture.h"

#include <glm/gtc/matrix_transform.hpp>

namespace ks::test {
namespace {

// Members are destroyed in reverse order, so the renderer goes while its window still exists.
struct Context {
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::string why;
};
// No context is a reason to skip; a context on which the renderer cannot start is a fault.

Context& Shared() {
  static Context c = [] {
    Context ctx;
    WindowConfig config;
    config.width = GlTest::kScreenW;
    config.height = GlTest::kScreenH;
    config.offscreen = true;  // SDL_VIDEODRIVER in the environment still wins (xvfb-run)
    config.vsync = false;
    config.frameCap = 0;
    config.resizable = false;
    ctx.window = Window::Create(config, ctx.why);
    if (ctx.window) ctx.renderer = Renderer::Create(ctx.why);
    return ctx;
  }();
  return c;
}

}  // namespace

void GlTest::SetUp() {
  if (!Shared().window) GTEST_SKIP() << "no GLES 3.0 context: " << Shared().why;
  ASSERT_TRUE(Shared().renderer) << "the renderer does not start: " << Shared().why;
  // The renderer outlives each test, so fog, sky or ambient set by one would otherwise carry over
  // into the next.
  R().Environment() = EnvironmentSettings{};
  R().BeginFrame(Shared().window->DrawableWidth(), Shared().window->DrawableHeight());
}

void GlTest::TearDown() {
  // TearDown also runs after a skipped or failed SetUp, when there may be no renderer and no frame
  // was begun.
  if (Shared().renderer) R().EndFrame();
}

Renderer& GlTest::R() { return *Shared().renderer; }

Image GlTest::Shot(Camera camera, int width, int height) {
  std::string error;
  auto target = R().CreateRenderTarget(width, height, error);
  EXPECT_TRUE(target) << error;
  if (!target) return {};
  // The camera is a copy, so the caller's own keeps its target and can be used for further shots.
  camera.target = target;
  R().RenderCamera(camera);
  Image img;
  EXPECT_TRUE(R().ReadPixels(target.get(), img, error)) << error;
  return img;
}

Image GlTest::Screen() {
  Image img;
  std::string error;
  EXPECT_TRUE(R().ReadPixels(nullptr, img, error)) << error;
  return img;
}

std::shared_ptr<Mesh> GlTest::MakeMesh(const MeshData& data) {
  std::string error;
  auto m = R().CreateMesh(data, error);
  EXPECT_TRUE(m) << error;
  return m;
}

std::shared_ptr<Material> GlTest::Unlit(const Color& c) {
  auto m = std::make_shared<Material>("unlit");
  m->color = c;
  m->lit = false;
  return m;
}

std::shared_ptr<Material> GlTest::Lit(const Color& c) {
  auto m = std::make_shared<Material>("lit");
  m->color = c;
  return m;
}

Camera GlTest::Front() {
  Camera c;
  c.clear = ClearMode::SolidColor;
  c.clearColor = {0, 0, 0, 1};
  c.farClip = 500;
  return c;
}

Vec4 Px(const Image& img, int x, int y) {
  // An empty image from a failed shot also ends here, as a test failure instead of a read out of
  // bounds.
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) {
    ADD_FAILURE() << "pixel " << x << "," << y << " outside " << img.width << "x" << img.height;
    return Vec4(-1);
  }
  const std::uint8_t* p = img.At(x, y);
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

float Luma(const Vec4& c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }

float MeanLuma(const Image& img) {
  double sum = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) sum += Luma(Px(img, x, y));
  // The divisor is at least 1, so an empty image gives 0.
  return float(sum / std::max(1, img.width * img.height));
}

bool Near(const Vec4& a, const Color& b, float tolerance) {
  // Alpha is not compared. A tolerance of 0.03 lets each colour channel differ by up to 7 of 255
  // steps.
  return std::abs(a.x - b.r) <= tolerance && std::abs(a.y - b.g) <= tolerance && std::abs(a.z - b.b) <= tolerance;
}

// Scaling applies first, so the position is not scaled: with position z 4 and scale 2, a point at
// z 0.5 lands at 5.
Mat4 At(const Vec3& position, const Vec3& scale) { return glm::scale(glm::translate(Mat4(1), position), scale); }

}  // namespace ks::test
