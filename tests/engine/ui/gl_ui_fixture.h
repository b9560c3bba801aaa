// A UI engine drawing into a real offscreen GLES 3.0 context (SDL's offscreen driver, or a
// display when SDL_VIDEODRIVER names one). Tests skip when the machine has no context.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "tests/engine/ui/ui_test_support.h"

namespace ks::test {

class GlUiFixture : public UiFixture {
protected:
  // Opens a width x height screen; false with `why` set without a context (the caller
  // skips the test).
  bool Open(int width, int height);
  void TearDown() override;
  // One engine frame drawn over black; the picture read back, rows top first.
  Image Draw();

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  int width = 0, height = 0;
  std::string why;
};

// Pixel at (x, y) with y counted from the bottom, as the UI counts.
Vec4 PixelUp(const Image& img, int x, int y);
// Pixels inside a screen rectangle (UI coordinates) brighter than `luma`.
int InkIn(const Image& img, Vec2 min, Vec2 max, float luma = 0.3f);

}  // namespace ks::test
