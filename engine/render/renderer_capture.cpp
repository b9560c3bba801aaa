/*
 * Reads finished pixels back to the CPU. ReadPixels copies a target or the screen into an Image,
 * and CaptureCamera draws one camera into a temporary target and reads that through ReadPixels.
 */
#include "engine/render/renderer.h"

#include "engine/render/renderer_internal.h"

#include <vector>

namespace ks {

using namespace detail;


bool Renderer::ReadPixels(const RenderTarget* target, Image& out, std::string& error) {
  const int w = target ? target->Width() : impl_->screenWidth;
  const int h = target ? target->Height() : impl_->screenHeight;
  if (w <= 0 || h <= 0) {
    error = "ReadPixels: the screen size is unknown; call BeginFrame first";
    return false;
  }
  // Multiplied in 64 bits, so a huge size cannot overflow int and slip past the limit.
  if (std::int64_t(w) * h > kMaxImagePixels) {
    error = Cat("ReadPixels: ", w, "x", h, " is larger than an image may be");
    return false;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t>& raw = impl_->uploadScratch;
  raw.resize(std::size_t(w) * std::size_t(h) * 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!CheckGl("Renderer::ReadPixels")) {
    error = "ReadPixels: the GPU refused to read the pixels back";
    return false;
  }
  out.width = w;
  out.height = h;
  out.channels = 4;
  // GL delivers the bottom row first; the image wants the top one first.
  FlipRows(raw.data(), w, h, 4, out.pixels);
  // Scratch above 4 MiB is given back: a 1920x1080 read takes about 8.3 million bytes and is not
  // kept.
  if (raw.capacity() > (4u << 20)) std::vector<std::uint8_t>().swap(raw);
  return true;
}

bool Renderer::CaptureCamera(const Camera& camera, int width, int height, Image& out, std::string& error) {
  if (std::int64_t(width) * std::int64_t(height) > kMaxImagePixels) {
    error = Cat("capture size ", width, "x", height, " is larger than an image may be");
    return false;
  }
  // Sizes below 1 are refused here, not by the pixel count above.
  auto target = CreateRenderTarget(width, height, error);
  if (!target) {
    error = Cat("cannot capture at ", width, "x", height, ": ", error);
    return false;
  }
  // Works on a copy, so the caller's camera keeps its own target and viewport.
  Camera c = camera;
  c.active = true;
  c.target = target;
  c.viewport = {};
  RenderCamera(c);
  return ReadPixels(target.get(), out, error);
}

}  // namespace ks
