// GPU-side resources: textures, meshes and render targets.
// Made by the Renderer (which validates their input) and shared through std::shared_ptr. Each
// frees its GL objects when the last owner lets go, provided the renderer that made it (and so
// the context) still exists; after that the context took them along. Keep them on the thread
// that owns the GL context. The header exposes no GL types.
#pragma once
#include "engine/render/mesh_data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ks {

enum class TextureFormat { RGBA8, R8 };
enum class TextureFilter { Nearest, Linear, Mipmapped };
enum class TextureWrap { Repeat, Clamp };

struct TextureOptions {
  TextureFilter filter = TextureFilter::Mipmapped;
  TextureWrap wrap = TextureWrap::Repeat;
  std::string name;  // named in messages
};

// Keeps GL names from being deleted after their context is gone.
using GpuLife = std::weak_ptr<const bool>;

class Texture {
public:
  Texture(GpuLife life, unsigned handle, int width, int height, TextureFormat format, TextureOptions options);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  TextureFormat Format() const { return format_; }
  const TextureOptions& Options() const { return options_; }
  const std::string& Name() const { return options_.name; }
  unsigned Handle() const { return handle_; }  // renderer use only

private:
  GpuLife life_;
  unsigned handle_;
  int width_, height_;
  TextureFormat format_;
  TextureOptions options_;
};

// One scene item inside a batch mesh: its triangles (a range of the batch's indices) and the
// sphere around its vertices, which are already in world space.
// A part may name a coarser stand-in (a later part of the same batch, not submitted itself)
// that is drawn instead while the part's sphere looks smaller than `coarserBelow` pixels in
// radius, as Mesh::SetCoarser does for whole meshes.
struct MeshPart {
  std::uint32_t firstIndex = 0, indexCount = 0;
  Vec3 center{0, 0, 0};
  float radius = 0;
  std::int32_t coarser = -1;
  float coarserBelow = 0;
};

class Mesh {
public:
  Mesh(GpuLife life, unsigned vao, unsigned vbo, unsigned ibo, int indexCount, int vertexCount, Bounds bounds,
       std::string name);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const Bounds& LocalBounds() const { return bounds_; }
  int IndexCount() const { return indexCount_; }
  int VertexCount() const { return vertexCount_; }
  const std::string& Name() const { return name_; }
  unsigned Vao() const { return vao_; }  // renderer use only

  // Level of detail: `coarser` is drawn instead of this mesh while an item's bounding sphere
  // looks smaller than `belowPixels` in radius on screen (and so on down its own chain).
  void SetCoarser(std::shared_ptr<Mesh> coarser, float belowPixels) {
    coarser_ = std::move(coarser);
    coarserBelow_ = belowPixels;
  }
  const Mesh* Coarser() const { return coarser_.get(); }
  float CoarserBelow() const { return coarserBelow_; }

  // A batch mesh (Renderer::CreateBatchMesh) is drawn by parts; its indices stay on the CPU,
  // where each frame's draws are put together from the parts in view.
  bool IsBatch() const { return !parts_.empty(); }
  const std::vector<MeshPart>& Parts() const { return parts_; }
  const std::vector<std::uint32_t>& PartIndices() const { return partIndices_; }
  void SetParts(std::vector<MeshPart> parts, std::vector<std::uint32_t> indices) {  // renderer use only
    parts_ = std::move(parts);
    partIndices_ = std::move(indices);
  }

private:
  GpuLife life_;
  unsigned vao_, vbo_, ibo_;
  int indexCount_, vertexCount_;
  Bounds bounds_;
  std::string name_;
  std::vector<MeshPart> parts_;
  std::vector<std::uint32_t> partIndices_;
  std::shared_ptr<Mesh> coarser_;
  float coarserBelow_ = 0;
};

// An offscreen picture: a colour texture (usable by materials and 2D drawing) with a depth
// buffer. Its texture's top row is the top of the rendered picture.
class RenderTarget {
public:
  RenderTarget(GpuLife life, unsigned framebuffer, unsigned depthBuffer, std::shared_ptr<Texture> color);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  int Width() const { return color_->Width(); }
  int Height() const { return color_->Height(); }
  const std::shared_ptr<Texture>& ColorTexture() const { return color_; }
  unsigned Framebuffer() const { return framebuffer_; }  // renderer use only

private:
  GpuLife life_;
  unsigned framebuffer_, depthBuffer_;
  std::shared_ptr<Texture> color_;
};

}  // namespace ks
