/*
 * Ties the lifetime of GL objects to their C++ owners. The constructors take over handles that
 * already exist, and the destructors delete them only while life_ has not expired, since the names
 * mean nothing once their context is gone.
 */
#include "engine/render/gpu_resources.h"

#include <GLES3/gl3.h>

namespace ks {

Texture::Texture(GpuLife life, unsigned handle, int width, int height, TextureFormat format, TextureOptions options)
    : life_(std::move(life)), handle_(handle), width_(width), height_(height), format_(format), options_(std::move(options)) {}

Texture::~Texture() {
  if (!life_.expired() && handle_) {
    GLuint h = handle_;
    glDeleteTextures(1, &h);
  }
}

Mesh::Mesh(GpuLife life, unsigned vao, unsigned vbo, unsigned ibo, int indexCount, int vertexCount, Bounds bounds,
           std::string name)
    : life_(std::move(life)), vao_(vao), vbo_(vbo), ibo_(ibo), indexCount_(indexCount), vertexCount_(vertexCount),
      bounds_(bounds), name_(std::move(name)) {}

Mesh::~Mesh() {
  if (life_.expired()) return;
  GLuint vao = vao_, buffers[2] = {vbo_, ibo_};
  glDeleteVertexArrays(1, &vao);
  // GL ignores the name 0 here, so a mesh without one of the buffers needs no test.
  glDeleteBuffers(2, buffers);
}

RenderTarget::RenderTarget(GpuLife life, unsigned framebuffer, unsigned depthBuffer, std::shared_ptr<Texture> color)
    : life_(std::move(life)), framebuffer_(framebuffer), depthBuffer_(depthBuffer), color_(std::move(color)) {}

RenderTarget::~RenderTarget() {
  if (life_.expired()) return;
  GLuint fb = framebuffer_, rb = depthBuffer_;
  // color_ is released after this body, so the framebuffer goes before its texture.
  glDeleteFramebuffers(1, &fb);
  if (rb) glDeleteRenderbuffers(1, &rb);
}

}  // namespace ks
