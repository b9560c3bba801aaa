// The render module of the scene layer: each frame it hands the world to the Renderer.
//
// In the render pass of the frame (after late updates):
//   1. presents the previous frame when presenting was deferred (see SetPresenter);
//   2. copies EngineSettings' render settings into the renderer's environment: the one
//      ambient colour × intensity lights sky and ground alike, fog is exponential squared
//      with the settings' colour and density, and the sky is the material named by
//      settings.render.skybox ("DaySky", "NightSky", or a Material asset of kind Sky); the
//      sky's sun disc sits where the brightest active directional light comes from;
//   3. submits every enlisted light, mesh, line and particle system (still meshes through
//      static batches, static_batches.h);
//   4. renders every active camera: those with a target render texture first, then those of
//      the screen, each group in increasing depth (ties in the order they were enabled);
//   5. serves camera captures requested during the frame, and closes the renderer's frame.
// The UI draws over the result afterwards through Renderer::Sprites() (the UISystem does
// that in its own render pass, so this module must come before it in the engine's list).
// At the frame end it serves screen captures (the whole picture with the UI) and marks the
// frame for presenting.
//
// Headless runs do not add this module; the components then draw nothing.
// Depends on ks_render, ks_core and the input module's screen size. Needs the renderer's GL
// context current during the frame; never opens windows or presents on its own.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/components/render_install.h"
#include "engine/render/components/static_batches.h"
#include "engine/render/renderer.h"

namespace ks {

class CameraComponent;
class LightComponent;
class LineRenderer;
class MaterialAsset;
class MeshRenderer;
class ParticleSystem;
class RenderTextureAsset;

// Components enlisted with the system, removed in constant time (each holds its slot).
template <class T> class RenderList {
public:
  void Add(T* c) {
    if (c->renderSlot_ >= 0) return;
    c->renderSlot_ = int(items_.size());
    items_.push_back(c);
  }
  void Remove(T* c) {
    const int i = c->renderSlot_;
    if (i < 0 || i >= int(items_.size()) || items_[std::size_t(i)] != c) return;
    items_[std::size_t(i)] = items_.back();
    items_[std::size_t(i)]->renderSlot_ = i;
    items_.pop_back();
    c->renderSlot_ = -1;
  }
  const std::vector<T*>& items() const { return items_; }

private:
  std::vector<T*> items_;
};

class RenderSystem final : public EngineModule {
public:
  RenderSystem();
  ~RenderSystem() override;

  // Draw through this renderer from now on (null: stop drawing). Uploads made for another
  // renderer are made again.
  void AttachRenderer(Renderer* renderer);
  Renderer* renderer() const { return renderer_; }
  // The size of the screen in pixels; by default the input module's screen size (which the
  // platform keeps equal to the drawable size).
  void SetScreenSize(int width, int height);

  // Presenting: `present` shows the drawn frame (Window::Present). Once set, each frame is
  // presented at the start of the next frame's drawing unless PresentNow is called first,
  // so that between frames the last picture can still be read back (harness screenshots).
  void SetPresenter(std::function<void()> present);
  void PresentNow();

  // Static batching of MeshRenderers that stand still (on by default, after
  // StaticBatches::kDefaultSteadyFrames frames); see static_batches.h.
  void SetStaticBatching(bool enabled, int steadyFrames = StaticBatches::kDefaultSteadyFrames) {
    batches_.Configure(enabled, steadyFrames);
  }
  const StaticBatches& staticBatches() const { return batches_; }

  // Sky materials by name; "DaySky" and "NightSky" are there from the start.
  MaterialLibrary& skies() { return skies_; }

  // ---- captures
  // The picture drawn last (UI included), read back now; valid until it is presented.
  bool ReadScreen(Image& out, std::string& error);
  bool WriteScreenshot(const std::string& pngFile, std::string& error);
  // At the end of this frame, writes the screen to `pngFile`, each pixel repeated
  // `superSize` times across and down (1 to 4). `done` (may be empty) hears the result.
  void RequestScreenCapture(std::string pngFile, int superSize = 1,
                            std::function<void(bool ok, const std::string& error)> done = {});
  // In this frame's render pass, renders `camera` alone into a fresh width x height picture
  // (1 to 8192 each way) and hands it to `done`. A camera disabled or destroyed before then
  // fails (`done` gets null and the reason).
  void RequestCameraCapture(CameraComponent& camera, int width, int height,
                            std::function<void(const Image* picture, const std::string& error)> done);

  const FrameStats& stats() const { return stats_; }

  // ---- EngineModule
  void OnRender(Engine& engine) override;
  void OnFrameEnd(Engine& engine) override;
  void OnSceneSwitch(Engine& engine) override;

  // ---- used by the components
  void Enlist(MeshRenderer* r, bool on);
  void Enlist(LineRenderer* r, bool on);
  void Enlist(ParticleSystem* p, bool on);
  void Enlist(LightComponent* l, bool on);
  void Enlist(CameraComponent* c, bool on);
  // The GPU target of a render texture (made on first use); null without a renderer.
  std::shared_ptr<RenderTarget> TargetOf(const RenderTextureAsset& rt);

private:
  struct ScreenCapture {
    std::string file;
    int superSize;
    std::function<void(bool, const std::string&)> done;
  };
  struct CameraCapture {
    Ref<Component> camera;
    int width, height;
    std::function<void(const Image*, const std::string&)> done;
  };

  void Rescan(Engine& engine);
  void ApplyEnvironment(Engine& engine);
  const Mesh* MeshOf(MeshRenderer& r);
  const Mesh* FindMesh(const MeshRenderer& r);
  const Material* Resolve(MaterialAsset* m);
  void SubmitAll();
  void RenderCameras(Engine& engine);
  void ServeCameraCaptures();
  void ServeScreenCaptures();

  Renderer* renderer_ = nullptr;
  std::shared_ptr<const int> token_;
  std::uint64_t generation_ = 0;  // unique to this system and renderer (AttachRenderer)
  std::uint32_t meshSerial_ = 0;
  std::function<void()> present_;
  bool presentPending_ = false;
  bool scanned_ = false;
  int screenW_ = 0, screenH_ = 0;
  std::uint64_t frame_ = 0;

  RenderList<MeshRenderer> meshes_;
  RenderList<LineRenderer> lines_;
  RenderList<ParticleSystem> particles_;
  RenderList<LightComponent> lights_;
  std::vector<CameraComponent*> cameras_;  // in the order they were enabled

  MaterialLibrary skies_;
  std::string skyName_;
  std::shared_ptr<Material> sky_;
  std::shared_ptr<MaterialAsset> skyAsset_;  // keeps a sky loaded from the asset store alive
  std::shared_ptr<MaterialAsset> defaultMaterial_, defaultParticleMaterial_;
  std::vector<std::pair<std::string, std::shared_ptr<Mesh>>> primitives_;

  StaticBatches batches_;
  std::vector<Camera> cameraScratch_;
  std::vector<ScreenCapture> screenCaptures_;
  std::vector<CameraCapture> cameraCaptures_;
  FrameStats stats_;
  bool warnedSettings_ = false;
};

}  // namespace ks
