// Kerbside renderer: draws the world and the UI with OpenGL ES 3.0.
//
// What it does: meshes with shared materials (lit or unlit, textured, scrolling, emissive,
// transparent), a sun, hemisphere ambient light, up to four point or spot lights per camera, a
// procedural sky, fog, several cameras in depth order into the screen or render targets,
// camera-facing lines and particles, 2D quads for the UI, and capture of the screen or a render
// target into an Image or a PNG.
// How it is fed: a data-oriented frame API. Each frame the owner calls BeginFrame, submits
// what is visible this frame (mesh items, lines, particle emitters, lights), renders its
// cameras, draws the UI through Sprites(), and calls EndFrame. Submitted objects are read by
// reference and must live until EndFrame. Opaque items are grouped by material and mesh and
// drawn instanced (nearest first inside a group); transparent ones are drawn farthest first.
// Each camera keeps the four local lights that reach hardest into the view just ahead of it,
// and each item is shaded with those of them whose range and cone can reach its bounds.
// Static scenery can be merged into batch meshes (CreateBatchMesh) whose parts are submitted
// one by one (SubmitPart): each part is culled, lit and sorted as an item of its own, and the
// parts in view of one batch and material are drawn with a single call.
// Shaders are compiled per feature set (lights, fog mode, textures) on first use, because
// branching on uniforms costs almost as much as taking every branch on phones and on
// software GL. Texture v runs up: image rows arrive top first and v = 1 is the image's top.
// Vectors keep their capacity between frames, so a steady scene allocates nothing per frame.
// Depends on: ks_core, GLES 3.0 (linked directly), libpng. It is the only module that touches
// GL; it must never include game code or open windows (engine/platform/window.h does that).
// All calls need the GL context current on the calling thread.
#pragma once
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/gpu_resources.h"
#include "engine/render/image.h"
#include "engine/render/line_strip.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_batch.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ks {

namespace detail {
struct RendererState;
}

inline constexpr std::uint32_t kDefaultLayer = 1;
// kAllLayers comes from engine/core/layers.h.

struct FrameStats {
  int cameras = 0;
  int drawCalls = 0;
  int instances = 0;  // mesh items drawn, over all cameras
  int culled = 0;     // mesh items outside a camera's view or layers
  long long triangles = 0;
};

class Renderer {
public:
  // Needs a current GLES 3.0 context. Null with `error` set when a shader does not build.
  static std::unique_ptr<Renderer> Create(std::string& error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // --- Resources. Invalid input gives null and an error naming the resource.
  std::shared_ptr<Mesh> CreateMesh(const MeshData& data, std::string& error);
  // A batch: `data` holds the items' vertices already in world space, and each part names the
  // range of data.indices that is one item, with a sphere around that item's vertices.
  // Parts must hold whole triangles and lie inside the indices.
  std::shared_ptr<Mesh> CreateBatchMesh(const MeshData& data, std::vector<MeshPart> parts, std::string& error);
  // Image rows top first, 4 channels (RGBA8) or 1 (R8).
  std::shared_ptr<Texture> CreateTexture(const Image& image, const TextureOptions& options, std::string& error);
  // pixels may be null (contents undefined until updated).
  std::shared_ptr<Texture> CreateTexture(int width, int height, TextureFormat format, const std::uint8_t* pixels,
                                         const TextureOptions& options, std::string& error);
  // Replaces a width x height block at (x, y) (top-left origin) with rows in the texture's
  // format, top row first; a glyph atlas passes one byte a pixel. False when out of bounds.
  bool UpdateTexture(Texture& texture, int x, int y, int width, int height, const std::uint8_t* pixels);
  std::shared_ptr<RenderTarget> CreateRenderTarget(int width, int height, std::string& error);
  const std::shared_ptr<Texture>& WhiteTexture() const { return white_; }
  // A soft round puff for smoke particles.
  const std::shared_ptr<Texture>& SmokeTexture() const { return smoke_; }
  int MaxTextureSize() const { return maxTextureSize_; }

  // --- One frame.
  void BeginFrame(int screenWidth, int screenHeight);
  EnvironmentSettings& Environment() { return environment_; }
  const EnvironmentSettings& Environment() const { return environment_; }
  void AddLight(const Light& light);
  void Submit(const Mesh& mesh, const Material& material, const Mat4& model, std::uint32_t layers = kDefaultLayer);
  // One part of a batch mesh, drawn where it was baked. An index past its parts is ignored
  // with a warning.
  void SubmitPart(const Mesh& batch, std::uint32_t part, const Material& material, std::uint32_t layers = kDefaultLayer);
  void SubmitLine(const LineStrip& line, const Material& material, std::uint32_t layers = kDefaultLayer);
  void SubmitParticles(const ParticleEmitter& emitter, const Material& material, std::uint32_t layers = kDefaultLayer);
  // Renders the active cameras in increasing depth (ties keep their order).
  void Render(std::span<const Camera> cameras);
  void RenderCamera(const Camera& camera);
  // UI drawing over whatever has been rendered; Begin it after the cameras.
  SpriteBatch& Sprites() { return sprites_; }
  void EndFrame();
  const FrameStats& Stats() const { return stats_; }
  // Waits until the GPU has finished everything issued so far (timing, tests).
  void Finish();
  // Builds every shader variant now rather than at first use (a loading screen; tests).
  bool PrewarmShaders(std::string& error);

  // --- Capture. The screen is read from the frame being drawn: call before Window::Present.
  // Image rows come top first, RGBA.
  bool ReadPixels(const RenderTarget* target, Image& out, std::string& error);
  // Renders `camera` alone into a fresh width x height target (this frame's submissions) and
  // reads it back: high-resolution captures. Fails cleanly beyond the GPU's size limits.
  bool CaptureCamera(const Camera& camera, int width, int height, Image& out, std::string& error);

private:
  Renderer();
  std::unique_ptr<detail::RendererState> impl_;
  std::shared_ptr<const bool> life_;
  EnvironmentSettings environment_;
  SpriteBatch sprites_;
  std::shared_ptr<Texture> white_, smoke_;
  int maxTextureSize_ = 0;
  int maxRenderbufferSize_ = 0;
  FrameStats stats_;
};

}  // namespace ks
