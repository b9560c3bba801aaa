/*
 * Collects quads on the CPU and replays them as GL draws in the order they were added. The draw
 * methods turn their arguments into four corners and four texture coordinates for AddQuad, which
 * stores the vertices and extends the last command or opens a new one. PushScissor and PopScissor
 * only change the clip index that later quads record. End uploads the vertices, grows the index
 * buffer if needed and walks the commands. Init must have succeeded before a pass with quads
 * reaches End.
 */
#include "engine/render/sprite_batch.h"

#include "engine/core/log.h"
#include "engine/render/effect_vertex.h"
#include "engine/render/gl_program.h"
#include "engine/render/shaders.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

namespace ks {

SpriteBatch::SpriteBatch() = default;

SpriteBatch::~SpriteBatch() {
  // The names stay 0 until Init has built the shader, so this body makes no GL call for a batch
  // that got no further; otherwise the context must still be current.
  if (vao_) glDeleteVertexArrays(1, &vao_);
  GLuint buffers[2] = {vbo_, ibo_};
  if (vbo_ || ibo_) glDeleteBuffers(2, buffers);
}

bool SpriteBatch::Init(const Texture* white, std::string& error) {
  white_ = white;
  program_ = std::make_unique<GlProgram>();
  if (!program_->Build("sprite", "", shaders::kSpriteVertex, shaders::kSpriteFragment, error)) return false;
  uInvHalfSize_ = program_->Uniform("uInvHalfSize");
  uTexture_ = program_->Uniform("uTexture");
  uAlphaMask_ = program_->Uniform("uAlphaMask");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const GLsizei stride = sizeof(Vertex2D);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, rgba)));
  glBindVertexArray(0);
  vertices_.reserve(4096);
  commands_.reserve(64);
  scissors_.reserve(16);
  scissorStack_.reserve(16);
  return CheckGl("SpriteBatch::Init");
}

void SpriteBatch::Begin(int width, int height, const RenderTarget* target) {
  if (active_) {
    Log::Warning("SpriteBatch::Begin while a pass is open; drawing the open pass first");
    End();
  }
  active_ = true;
  // At least 1, because End divides by both sizes.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  framebuffer_ = target ? target->Framebuffer() : 0;
  vertices_.clear();
  commands_.clear();
  scissors_.clear();
  scissorStack_.clear();
}

void SpriteBatch::AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Texture* texture, std::uint32_t rgba) {
  if (!active_) {
    Log::Warning("SpriteBatch: drawing outside Begin/End is ignored");
    return;
  }
  if (!texture) texture = white_;
  const int scissor = scissorStack_.empty() ? -1 : scissorStack_.back();
  // Only the last command can grow, since joining an earlier one would change what is drawn on
  // top. Textures A, A, B, A therefore make three commands.
  if (commands_.empty() || commands_.back().texture != texture || commands_.back().scissor != scissor) {
    commands_.push_back({texture, scissor, std::uint32_t(vertices_.size() / 4), 0});
  }
  for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], uvs[i], rgba});
  ++commands_.back().quadCount;
}

void SpriteBatch::DrawRect(const ScreenRect& r, const Color& color) {
  const Vec2 c[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  AddQuad(c, uv, nullptr, PackColor(color));
}

void SpriteBatch::DrawImage(const ScreenRect& r, const Texture& texture, const Color& tint) {
  DrawImage(r, texture, {0, 0, float(texture.Width()), float(texture.Height())}, tint);
}

void SpriteBatch::DrawImage(const ScreenRect& r, const Texture& texture, const ScreenRect& s, const Color& tint) {
  const float w = float(texture.Width()), h = float(texture.Height());
  const float u0 = s.x / w, u1 = (s.x + s.width) / w;
  // v runs upward while the source rectangle runs down: in a texture 256 high, y = 64 with height
  // 32 gives vTop 0.75 and vBottom 0.625.
  const float vTop = 1 - s.y / h, vBottom = 1 - (s.y + s.height) / h;
  const Vec2 c[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  const Vec2 uv[4] = {{u0, vTop}, {u1, vTop}, {u1, vBottom}, {u0, vBottom}};
  AddQuad(c, uv, &texture, PackColor(tint));
}

void SpriteBatch::DrawQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], const Texture* texture, const Color& color) {
  AddQuad(corners, uvs, texture, PackColor(color));
}

void SpriteBatch::PushScissor(const ScreenRect& r) {
  if (!active_) return;
  // Rounds outward so that partly covered pixels stay visible: x = 10.4 with width 20 clips to
  // 10..31.
  Clip c{int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.x + r.width)), int(std::ceil(r.y + r.height))};
  if (!scissorStack_.empty()) {
    const Clip& p = scissors_[std::size_t(scissorStack_.back())];
    c = {std::max(c.x0, p.x0), std::max(c.y0, p.y0), std::min(c.x1, p.x1), std::min(c.y1, p.y1)};
  }
  // Clips that do not overlap become empty here, as glScissor rejects a negative size. The entry
  // outlives its pop, because commands refer to it by index until End.
  c.x1 = std::max(c.x1, c.x0);
  c.y1 = std::max(c.y1, c.y0);
  scissors_.push_back(c);
  scissorStack_.push_back(int(scissors_.size() - 1));
}

void SpriteBatch::PopScissor() {
  if (scissorStack_.empty()) {
    Log::Warning("SpriteBatch::PopScissor without a matching push");
    return;
  }
  scissorStack_.pop_back();
}

void SpriteBatch::End() {
  if (!active_) return;
  active_ = false;
  // Reset before the early return, so an empty pass reports 0.
  drawCalls_ = 0;
  if (!scissorStack_.empty()) Log::Warning("SpriteBatch::End with ", scissorStack_.size(), " scissor(s) still pushed");
  const auto quads = std::uint32_t(vertices_.size() / 4);
  if (quads == 0) return;

  if (quads > indexCapacityQuads_) {
    // Capacity doubles from 1024, so 3000 quads give 4096. The index pattern is the same for every
    // pass, so it is uploaded again only on growth.
    std::uint32_t cap = std::max<std::uint32_t>(indexCapacityQuads_ * 2, 1024);
    while (cap < quads) cap *= 2;
    std::vector<std::uint32_t> idx(std::size_t(cap) * 6);
    for (std::uint32_t q = 0; q < cap; ++q) {
      const std::uint32_t b = q * 4;
      std::uint32_t* o = &idx[std::size_t(q) * 6];
      o[0] = b; o[1] = b + 1; o[2] = b + 2; o[3] = b; o[4] = b + 2; o[5] = b + 3;
    }
    // The element buffer binding belongs to the vertex array, so binding vao_ is what directs this
    // upload to ibo_.
    glBindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint32_t)), idx.data(), GL_STATIC_DRAW);
    indexCapacityQuads_ = cap;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that a render target gathers coverage: 0.5 over 0.5 gives 0.75,
  // where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_->Id());
  glUniform2f(uInvHalfSize_, 2.0f / float(width_), 2.0f / float(height_));
  glUniform1i(uTexture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex2D)), vertices_.data(), GL_STREAM_DRAW);

  // -2 matches no command, so the first one sets the scissor test whatever state was left before.
  int scissor = -2;
  const Texture* bound = nullptr;
  for (const Command& c : commands_) {
    if (c.scissor != scissor) {
      scissor = c.scissor;
      if (scissor < 0) {
        glDisable(GL_SCISSOR_TEST);
      } else {
        const Clip& k = scissors_[std::size_t(scissor)];
        glEnable(GL_SCISSOR_TEST);
        // glScissor counts from the bottom: on a target 720 high, rows 100..300 start at 720 - 300
        // = 420.
        glScissor(k.x0, height_ - k.y1, k.x1 - k.x0, k.y1 - k.y0);
      }
    }
    if (c.texture != bound) {
      bound = c.texture;
      glBindTexture(GL_TEXTURE_2D, bound->Handle());
      glUniform1f(uAlphaMask_, bound->Format() == TextureFormat::R8 ? 1.0f : 0.0f);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(c.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(std::uintptr_t(c.firstQuad) * 6 * sizeof(std::uint32_t)));
    ++drawCalls_;
  }
  // Depth testing, depth writes, culling and the framebuffer stay as set above, so whatever draws
  // next must set its own.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  CheckGl("SpriteBatch::End");
}

}  // namespace ks
