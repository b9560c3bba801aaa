// Render assets of the scene layer: textures, meshes, materials and render textures that
// scene files name ({"asset": "Brick"}) and components hold.
//
// Each keeps its data on the CPU and is read without a GL context, so headless runs load the
// same scenes; the RenderSystem uploads an asset the first time it draws it and keeps the
// upload in the asset (GpuCopy), tagged with the uploading system's token, so a second
// renderer (or a new one after a context loss) uploads again instead of using stale names.
//
// A MaterialAsset is shared by every renderer that names it: a change of its colour shows on
// all of them. MeshRenderer::material() gives a renderer its own copy (see mesh_renderer.h).
//
// Loaders, for <dataRoot>/assets:
//   "Texture"        textures/<name>.png, or a procedural texture registered under that name
//   "Mesh"           models/<name>.obj
//   "Material"       materials/<name>.material.json (format in ReadMaterialJson below)
//   "RenderTexture"  textures/<name>.rendertexture.json: {"width": 256, "height": 256}
// Depends on ks_render's CPU types, ks_core and ks_data (names and JSON values); no GL.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/render/gpu_resources.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"

namespace ks {

class Engine;

// An upload owned by the RenderSystem whose token it carries.
template <class T> struct GpuCopy {
  std::weak_ptr<const int> owner;
  std::shared_ptr<T> resource;
  bool failed = false;  // the upload failed for this owner; not retried every frame

  bool ValidFor(const std::shared_ptr<const int>& token) const { return !owner.expired() && owner.lock() == token; }
  void Set(const std::shared_ptr<const int>& token, std::shared_ptr<T> r) {
    owner = token;
    resource = std::move(r);
    failed = !resource;
  }
};

class TextureAsset final : public Asset {
public:
  static constexpr const char* kAssetType = "Texture";
  const char* assetType() const override { return kAssetType; }

  TextureAsset(Image image, TextureOptions options = {}) : image(std::move(image)), options(std::move(options)) {}
  Image image;  // RGBA, top row first
  TextureOptions options;
  mutable GpuCopy<Texture> gpu;
};

class MeshAsset final : public Asset {
public:
  static constexpr const char* kAssetType = "Mesh";
  const char* assetType() const override { return kAssetType; }

  explicit MeshAsset(MeshData data) : data(std::move(data)) { bounds = ComputeBounds(this->data); }
  MeshData data;
  Bounds bounds;
  mutable GpuCopy<Mesh> gpu;
};

// An offscreen picture a Camera renders into and materials show.
class RenderTextureAsset final : public Asset {
public:
  static constexpr const char* kAssetType = "RenderTexture";
  const char* assetType() const override { return kAssetType; }

  static constexpr int kMaxSize = 4096;
  RenderTextureAsset(int width, int height) : width(width), height(height) {}
  int width, height;
  mutable GpuCopy<RenderTarget> gpu;
};

class MaterialAsset final : public Asset {
public:
  static constexpr const char* kAssetType = "Material";
  const char* assetType() const override { return kAssetType; }

  MaterialAsset() = default;
  explicit MaterialAsset(Material m) : material(std::move(m)) {}

  // What is drawn. Change any of it at any time; the next frame shows it.
  Material material;
  // Where the textures come from. When set they replace material.texture and
  // material.emissiveTexture as the asset is drawn; a render texture wins over `texture`.
  std::shared_ptr<TextureAsset> texture;
  std::shared_ptr<TextureAsset> emissiveTexture;
  std::shared_ptr<RenderTextureAsset> renderTexture;

  Color color() const { return material.color; }
  void SetColor(const Color& c) { material.color = c; }
  Vec2 textureOffset() const { return material.textureOffset; }
  void SetTextureOffset(const Vec2& o) { material.textureOffset = o; }

  // A copy with its own colour, offsets and flags that shares the textures.
  std::shared_ptr<MaterialAsset> Clone(std::string name) const;

  // The frame of the RenderSystem that last brought the textures up to date.
  mutable std::uint64_t resolvedFrame = 0;
  mutable const void* resolvedBy = nullptr;
};

// ---- reading

// A material file: a JSON object with any of
//   "color" [r,g,b(,a)] or "#rrggbb(aa)", "texture" (a Texture name), "renderTexture" (a
//   RenderTexture name), "textureScale" [x,y], "textureOffset" [x,y], "emissive" colour,
//   "emissiveTexture", "lit" bool, "transparent" bool (alpha blending), "blend"
//   "Opaque"|"Alpha"|"Additive", "doubleSided", "receivesFog", "specular", "shininess",
//   "kind" "Surface"|"Sky".
// Unknown keys and bad values fail with the file and the key named. Textures are loaded
// through `assets`.
std::shared_ptr<MaterialAsset> ReadMaterialJson(std::string_view text, const std::string& fileForErrors, AssetStore& assets,
                                                std::string& error);
std::shared_ptr<RenderTextureAsset> ReadRenderTextureJson(std::string_view text, const std::string& fileForErrors,
                                                          std::string& error);

// Procedural textures by name: the "Texture" loader asks these when no PNG of that name
// exists. A later registration under the same name replaces the earlier one.
using TextureMaker = std::function<Image()>;
void RegisterProceduralTexture(std::string name, TextureMaker make, TextureOptions options = {});

// The built-in shapes a MeshRenderer names instead of a mesh asset, unit sized and centred:
// "Cube", "Sphere", "Cylinder", "Capsule" (along y), "Plane" (1 x 1, facing up), "Quad"
// (1 x 1, facing -z), "Wedge".
bool IsPrimitiveName(std::string_view name);
// Empty data for an unknown name.
MeshData MakePrimitive(std::string_view name);
// Coarser stand-ins of a built-in shape for small sizes on screen, finest first: each is
// drawn while the shape's bounding sphere is below `belowPixels` in radius (Mesh::SetCoarser).
// Empty for shapes drawn well enough by few triangles at any size.
struct PrimitiveDetail {
  MeshData data;
  float belowPixels;
};
std::vector<PrimitiveDetail> MakePrimitiveDetails(std::string_view name);
// A built-in shape with its coarser stand-ins, made on first use and kept for the process, so
// that the GPU meshes and the static batches read the same vertices; null for an unknown name.
struct BuiltInShape {
  MeshData data;
  std::vector<PrimitiveDetail> details;
};
const BuiltInShape* FindBuiltInShape(std::string_view name);

// Registers the four loaders above on the engine's asset store.
void InstallRenderLoaders(Engine& engine, const std::filesystem::path& dataRoot);

}  // namespace ks
