/*
 * Validates input, uploads it and wraps the GL names in Mesh, Texture and RenderTarget objects
 * that share the renderer's life_ token. Each creator follows one pattern: refuse bad input before
 * touching GL, build, ask CheckGl, and on failure delete the new names and return null with an
 * error. The Image overload of CreateTexture and CreateRenderTarget both go through the raw-pixel
 * CreateTexture. Pixel uploads pass through FlipRows, using the shared uploadScratch, because
 * callers give the top row first and GL wants the bottom one.
 */
#include "engine/render/renderer.h"

#include "engine/render/renderer_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ks {

using namespace detail;


namespace {

// The vertex layout every mesh program reads: position, normal and uv from `vbo`, and the
// model matrix per instance from the renderer's instance buffer (re-pointed for every draw).
void SetUpMeshVao(GLuint vbo, GLuint ibo, GLuint instanceVbo) {
  // The caller must have its vertex array bound. The array buffer is captured by each
  // glVertexAttribPointer call, which is why it can be switched to instanceVbo further down.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // The element buffer binding is part of the vertex array's own state, so this choice stays with
  // the mesh.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // A matrix fills four attribute slots, 3 to 6, one column each, at byte offsets 0, 16, 32 and
  // 48.
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(3 + c);
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), reinterpret_cast<void*>(std::uintptr_t(c) * sizeof(Vec4)));
    // Steps once per instance instead of once per vertex, so all vertices of an instance share one
    // matrix.
    glVertexAttribDivisor(3 + c, 1);
  }
}

}  // namespace

std::shared_ptr<Mesh> Renderer::CreateMesh(const MeshData& data, std::string& error) {
  if (std::string bad = ValidateMesh(data); !bad.empty()) {
    error = bad;
    return nullptr;
  }
  GLuint vao = 0, buffers[2] = {0, 0};
  glGenVertexArrays(1, &vao);
  glGenBuffers(2, buffers);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
               GL_STATIC_DRAW);
  SetUpMeshVao(buffers[0], buffers[1], impl_->instanceVbo);
  // Unbound before anything else runs, or a later element buffer bind would change this mesh's
  // vertex array.
  glBindVertexArray(0);
  if (!CheckGl("Renderer::CreateMesh")) {
    error = Cat("mesh '", data.name, "' could not be uploaded");
    // No Mesh exists yet to hold these names, so they are deleted here.
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(2, buffers);
    return nullptr;
  }
  return std::make_shared<Mesh>(life_, vao, buffers[0], buffers[1], int(data.indices.size()), int(data.vertices.size()),
                                ComputeBounds(data), data.name);
}

// Checks every part before creating GL objects, so a bad part leaves nothing to clean up. The
// vertices go to the GPU once; which indices are drawn is decided later for each camera.
std::shared_ptr<Mesh> Renderer::CreateBatchMesh(const MeshData& data, std::vector<MeshPart> parts, std::string& error) {
  if (std::string bad = ValidateMesh(data); !bad.empty()) {
    error = bad;
    return nullptr;
  }
  if (parts.empty()) {
    error = Cat("batch mesh '", data.name, "' has no parts");
    return nullptr;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const MeshPart& p = parts[i];
    const bool finite = std::isfinite(p.center.x + p.center.y + p.center.z) && std::isfinite(p.radius) && p.radius >= 0;
    // Written as a subtraction so that firstIndex + indexCount cannot wrap; the test before it
    // keeps the difference from going below zero. With 36 indices, a part at 30 may hold 6 but not
    // 9.
    if (p.indexCount == 0 || p.indexCount % 3 != 0 || p.firstIndex % 3 != 0 || p.firstIndex > data.indices.size() ||
        p.indexCount > data.indices.size() - p.firstIndex || !finite) {
      error = Cat("batch mesh '", data.name, "': part ", i, " (indices ", p.firstIndex, " + ", p.indexCount,
                  ") is not whole triangles inside its ", data.indices.size(), " indices, or its bounds are not finite");
      return nullptr;
    }
    // Pointing only forward keeps every chain of stand-ins finite.
    if (p.coarser >= 0 && (std::size_t(p.coarser) <= i || std::size_t(p.coarser) >= parts.size() || !std::isfinite(p.coarserBelow))) {
      error = Cat("batch mesh '", data.name, "': part ", i, " names part ", p.coarser,
                  " as its coarser stand-in; it must be a later part");
      return nullptr;
    }
  }
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), GL_STATIC_DRAW);
  // Its indices are each frame's lists of the parts in view.
  SetUpMeshVao(vbo, impl_->partIbo, impl_->instanceVbo);
  glBindVertexArray(0);
  if (!CheckGl("Renderer::CreateBatchMesh")) {
    error = Cat("batch mesh '", data.name, "' could not be uploaded");
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    return nullptr;
  }
  // The 0 stands for the index buffer: partIbo belongs to the renderer and is shared by all
  // batches, so the mesh must not be given it.
  auto mesh = std::make_shared<Mesh>(life_, vao, vbo, 0, int(data.indices.size()), int(data.vertices.size()),
                                     ComputeBounds(data), data.name);
  // The mesh gets the indices themselves because the lists of visible parts are put together from
  // them on the CPU.
  mesh->SetParts(std::move(parts), data.indices);
  return mesh;
}

std::shared_ptr<Texture> Renderer::CreateTexture(const Image& image, const TextureOptions& options, std::string& error) {
  if (image.channels != 4 && image.channels != 1) {
    error = Cat("texture '", options.name, "': images need 4 or 1 channels, not ", image.channels);
    return nullptr;
  }
  // Negative sides count as 0 so the product cannot wrap to a huge number. An empty image passes
  // this test and is refused by the size check in the other overload.
  if (image.pixels.size() != std::size_t(std::max(image.width, 0)) * std::size_t(std::max(image.height, 0)) * std::size_t(image.channels)) {
    error = Cat("texture '", options.name, "': the image holds ", image.pixels.size(), " bytes, not ", image.width, "x",
                image.height, "x", image.channels);
    return nullptr;
  }
  return CreateTexture(image.width, image.height, image.channels == 4 ? TextureFormat::RGBA8 : TextureFormat::R8,
                       image.pixels.data(), options, error);
}

namespace detail {
// Row y lands at height - 1 - y: of three rows, 0 goes to 2, 1 stays and 2 goes to 0. `src` must
// not point into `scratch`, which the resize may move, and the returned pointer is good only until
// `scratch` changes.
const std::uint8_t* FlipRows(const std::uint8_t* src, int width, int height, int bpp, std::vector<std::uint8_t>& scratch) {
  const std::size_t row = std::size_t(width) * std::size_t(bpp);
  scratch.resize(row * std::size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(scratch.data() + std::size_t(height - 1 - y) * row, src + std::size_t(y) * row, row);
  return scratch.data();
}

Image MakeSoftDisc(int size) {
  Image img(size, size, 4);
  // A fixed seed gives the same grain on each run.
  std::uint32_t rng = 12345;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Maps pixel centres to -1..1: with size 64, x = 0 gives -0.984 and x = 63 gives +0.984, so
      // the disc is symmetric.
      const float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Unsigned arithmetic wraps by definition. The top byte is used below because the low bits
      // of such a generator repeat quickly.
      rng = rng * 1664525u + 1013904223u;
      const float grain = 0.85f + 0.15f * float(rng >> 24) / 255.0f;
      const float falloff = Clamp01(1 - r);
      // A smoothstep curve, flat at the centre and at the rim. Halfway out, falloff 0.5 gives 0.25
      // * 2 = 0.5, then the grain scales it by 0.85 to 1.
      const float a = falloff * falloff * (3 - 2 * falloff) * grain;
      std::uint8_t* p = img.At(x, y);
      // Colour stays white even where alpha is 0, so filtering at the rim does not blend in a dark
      // fringe.
      p[0] = p[1] = p[2] = 255;
      p[3] = std::uint8_t(std::lround(Clamp01(a) * 255));
    }
  }
  return img;
}

}  // namespace detail

std::shared_ptr<Texture> Renderer::CreateTexture(int width, int height, TextureFormat format, const std::uint8_t* pixels,
                                                 const TextureOptions& options, std::string& error) {
  // Falls back to 2048, the least an ES 3.0 driver may offer, when the limit has not been read.
  const int limit = maxTextureSize_ > 0 ? maxTextureSize_ : 2048;
  if (width < 1 || height < 1 || width > limit || height > limit) {
    error = Cat("texture '", options.name, "': size ", width, "x", height, " is outside 1..", limit);
    return nullptr;
  }
  const int bpp = format == TextureFormat::RGBA8 ? 4 : 1;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Rows are tightly packed. With GL's default alignment of 4, a one-byte-per-pixel row 5 wide
  // would be read as 8 bytes and the picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const std::uint8_t* data = pixels ? FlipRows(pixels, width, height, bpp, impl_->uploadScratch) : nullptr;
  if (format == TextureFormat::RGBA8)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
  const GLint wrap = options.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Magnification has no mipmap modes, so Mipmapped uses plain linear here and trilinear only for
  // shrinking.
  const GLint mag = options.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
  const GLint min = options.filter == TextureFilter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR : mag;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  // Only level 0 was uploaded; a mipmapping filter needs the full chain, or the texture is
  // incomplete and does not sample properly.
  if (options.filter == TextureFilter::Mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
  // One large texture should not pin its scratch memory; up to 4 MiB is kept for reuse.
  if (impl_->uploadScratch.capacity() > (4u << 20)) std::vector<std::uint8_t>().swap(impl_->uploadScratch);
  if (!CheckGl("Renderer::CreateTexture")) {
    glDeleteTextures(1, &tex);
    error = Cat("texture '", options.name, "' could not be created");
    return nullptr;
  }
  return std::make_shared<Texture>(life_, tex, width, height, format, options);
}

bool Renderer::UpdateTexture(Texture& texture, int x, int y, int width, int height, const std::uint8_t* pixels) {
  // Comparing x with Width() - width avoids overflow in x + width. A block wider than the texture
  // makes the right side negative, so it fails for any x that got this far.
  if (!pixels || width < 1 || height < 1 || x < 0 || y < 0 || x > texture.Width() - width ||
      y > texture.Height() - height) {
    Log::Error("UpdateTexture '", texture.Name(), "': block ", width, "x", height, " at ", x, ",", y,
               " does not fit the ", texture.Width(), "x", texture.Height(), " texture", pixels ? "" : " (no pixels)");
    return false;
  }
  const int bpp = texture.Format() == TextureFormat::RGBA8 ? 4 : 1;
  glBindTexture(GL_TEXTURE_2D, texture.Handle());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const std::uint8_t* rows = FlipRows(pixels, width, height, bpp, impl_->uploadScratch);
  // Converts the top-left origin to GL's bottom-left one: in a texture 256 high, a block of height
  // 16 at y = 10 starts at GL row 230.
  const GLint glY = texture.Height() - y - height;
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, glY, width, height, bpp == 4 ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, rows);
  // The smaller levels still show the old pixels until they are rebuilt, and this redoes the whole
  // chain, so many small updates of a mipmapped texture are costly.
  if (texture.Options().filter == TextureFilter::Mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
  return CheckGl("Renderer::UpdateTexture");
}

std::shared_ptr<RenderTarget> Renderer::CreateRenderTarget(int width, int height, std::string& error) {
  // Colour is a texture and depth a renderbuffer, so the smaller of the two limits applies.
  const int limit = std::min(maxTextureSize_ > 0 ? maxTextureSize_ : 2048, maxRenderbufferSize_ > 0 ? maxRenderbufferSize_ : 2048);
  if (width < 1 || height < 1 || width > limit || height > limit) {
    error = Cat("render target size ", width, "x", height, " is outside 1..", limit, " (this GPU's limit)");
    return nullptr;
  }
  auto color = CreateTexture(width, height, TextureFormat::RGBA8, nullptr,
                             {TextureFilter::Linear, TextureWrap::Clamp, Cat("render target ", width, "x", height)}, error);
  if (!color) return nullptr;
  GLuint fb = 0, depth = 0;
  glGenFramebuffers(1, &fb);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  // Depth and stencil share one buffer, attached below at the combined attachment point.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->Handle(), 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Back to the screen before the status is judged, so neither outcome leaves the new framebuffer
  // bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE || !CheckGl("Renderer::CreateRenderTarget")) {
    // Only the framebuffer and depth buffer are deleted by hand; the colour texture is already
    // held by its shared_ptr.
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &depth);
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(status));
    error = Cat("render target ", width, "x", height, " is not usable (framebuffer status ", code, ")");
    return nullptr;
  }
  // The target takes over the colour texture, which the framebuffer draws into, so both are kept
  // together.
  return std::make_shared<RenderTarget>(life_, fb, depth, std::move(color));
}

}  // namespace ks
