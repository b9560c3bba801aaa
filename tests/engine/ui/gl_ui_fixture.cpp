/*
 * Gives UI tests a real GL context: Open makes the window, then its renderer, and Draw returns a
 * frame's pixels, which PixelUp and InkIn read with y upwards.
 */
#include "tests/engine/ui/gl_ui_fixture.h"

#include <algorithm>

namespace ks::test {

bool GlUiFixture::Open(int w, int h) {
  WindowConfig config;
  config.width = w;
  config.height = h;
  config.offscreen = true;
  config.vsync = false;
  config.frameCap = 0;
  config.resizable = false;
  window = Window::Create(config, why);
  if (!window) {
    why = "no GLES 3.0 context: " + why;
    return false;
  }
  renderer = Renderer::Create(why);
  if (!renderer) {
    // No context means a skip, but a renderer that fails on a working one fails the test.
    ADD_FAILURE() << "the renderer does not start: " << why;
    why = "the renderer does not start: " + why;
    return false;
  }
  width = window->DrawableWidth();
  height = window->DrawableHeight();
  SetScreen({float(width), float(height)});
  ui->AttachRenderer(renderer.get());
  return true;
}

void GlUiFixture::TearDown() {
  // Detached and freed in reverse order of Open, as the renderer needs the window's context.
  if (ui) ui->AttachRenderer(nullptr);
  renderer.reset();
  window.reset();
}

Image GlUiFixture::Draw() {
  renderer->BeginFrame(width, height);
  renderer->Render({});  // no cameras: the screen is cleared to black
  Frame();
  Image img;
  std::string error;
  // Read before Present, since a swap leaves the back buffer undefined.
  EXPECT_TRUE(renderer->ReadPixels(nullptr, img, error)) << error;
  renderer->EndFrame();
  window->Present();
  return img;
}

Vec4 PixelUp(const Image& img, int x, int y) {
  const int row = img.height - 1 - y;
  // Outside the picture the result is -1, no real colour.
  if (x < 0 || row < 0 || x >= img.width || row >= img.height) return Vec4(-1);
  const std::uint8_t* p = img.At(x, row);
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

// The max edges are exclusive: 10 to 12 counts columns 10 and 11.
int InkIn(const Image& img, Vec2 min, Vec2 max, float luma) {
  int n = 0;
  for (int y = std::max(0, int(min.y)); y < std::min(img.height, int(max.y)); ++y)
    for (int x = std::max(0, int(min.x)); x < std::min(img.width, int(max.x)); ++x) {
      const Vec4 c = PixelUp(img, x, y);
      if (0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z > luma) ++n;
    }
  return n;
}

}  // namespace ks::test
