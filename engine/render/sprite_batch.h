// 2D drawing in pixels for the UI: coloured and textured quads, texture sub-rectangles,
// glyphs from a one-channel atlas, and nested scissor rectangles.
// Pixel coordinates have their origin at the top-left of the target, y down; source
// rectangles are in the texture's pixels, origin at its top-left. Quads are collected between
// Begin and End and drawn at End in as few draw calls as texture and scissor changes allow;
// textures must stay alive until End. Blending is straight alpha. Internal GL lives in the
// .cpp; the interface has none.
#pragma once
#include "engine/core/math.h"
#include "engine/render/gpu_resources.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ks {

class GlProgram;

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class SpriteBatch {
public:
  SpriteBatch();
  ~SpriteBatch();
  SpriteBatch(const SpriteBatch&) = delete;
  SpriteBatch& operator=(const SpriteBatch&) = delete;

  // Needs a current GL context; false with `error` set if the shader does not build.
  bool Init(const Texture* white, std::string& error);

  // Starts a pass over a width x height target: the screen (framebuffer 0) or a render target.
  void Begin(int width, int height, const RenderTarget* target = nullptr);
  void DrawRect(const ScreenRect& rect, const Color& color);
  // The whole texture, or its `source` rectangle, stretched over `rect`.
  void DrawImage(const ScreenRect& rect, const Texture& texture, const Color& tint = {});
  void DrawImage(const ScreenRect& rect, const Texture& texture, const ScreenRect& source, const Color& tint);
  // A free quad (rotated images): corners clockwise from the top-left, with their texture
  // coordinates (0..1, v up). texture null: plain colour.
  void DrawQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Texture* texture, const Color& color);
  // Clips later quads to `rect` intersected with the current clip, until the matching Pop.
  void PushScissor(const ScreenRect& rect);
  void PopScissor();
  void End();

  bool Active() const { return active_; }
  int DrawCalls() const { return drawCalls_; }  // of the last End

private:
  struct Vertex2D {
    Vec2 position;
    Vec2 uv;
    std::uint32_t rgba;
  };
  struct Command {
    const Texture* texture;
    int scissor;  // index into scissors_, -1: none
    std::uint32_t firstQuad, quadCount;
  };
  struct Clip {
    int x0, y0, x1, y1;  // pixels, top-left origin, exclusive ends
  };
  void AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Texture* texture, std::uint32_t rgba);

  const Texture* white_ = nullptr;
  std::unique_ptr<GlProgram> program_;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  int uInvHalfSize_ = -1, uTexture_ = -1, uAlphaMask_ = -1;
  std::uint32_t indexCapacityQuads_ = 0;
  bool active_ = false;
  int width_ = 0, height_ = 0;
  unsigned framebuffer_ = 0;
  int drawCalls_ = 0;
  std::vector<Vertex2D> vertices_;
  std::vector<Command> commands_;
  std::vector<Clip> scissors_;     // every clip used this pass
  std::vector<int> scissorStack_;  // indices into scissors_
};

}  // namespace ks
