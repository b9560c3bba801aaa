/*
 * Gathers the enabled render components into one frame for the renderer. Components enlist in
 * lists by type; a frame then sets the environment, submits lights, meshes, lines and particles,
 * renders the cameras and serves camera captures, in that order. GPU copies are made on first use
 * and kept in the assets under a token, and mesh pointers cached in components carry a generation
 * number; attaching another renderer renews both. Screen captures wait for the end of the frame,
 * and the finished picture is presented at the next render or on request. With no renderer
 * attached, components still enlist but nothing is drawn.
 */
#include "engine/render/components/render_system.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/light_component.h"
#include "engine/render/components/line_renderer.h"
#include "engine/render/components/map_marker.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/particle_system.h"

namespace ks {

namespace {
// Generations are unique across every RenderSystem, so nothing made for one is taken for another's.
std::uint64_t NextGeneration() {
  // Atomic, so systems made on different threads cannot get the same number; the first is 1.
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}
}  // namespace

// Makes CPU data only, since no renderer is attached yet and a headless run may never have one.
// The token is known by its address: GpuCopy compares pointers, not the int behind them.
RenderSystem::RenderSystem() : token_(std::make_shared<const int>(0)), generation_(NextGeneration()) {
  skies_.Add(MakeDaySkyMaterial());
  skies_.Add(MakeNightSkyMaterial());
  defaultMaterial_ = std::make_shared<MaterialAsset>(Material("Default"));
  defaultMaterial_->SetName("Default");
  Material smoke("DefaultParticle");
  smoke.blend = BlendMode::Alpha;
  defaultParticleMaterial_ = std::make_shared<MaterialAsset>(smoke);
  defaultParticleMaterial_->SetName("DefaultParticle");
}

RenderSystem::~RenderSystem() {
  // Components that outlive the module (a module list torn down first) must not call back.
  for (MeshRenderer* r : meshes_.items()) r->enlisted_ = nullptr;
  for (LineRenderer* r : lines_.items()) r->enlisted_ = nullptr;
  for (ParticleSystem* p : particles_.items()) p->enlisted_ = nullptr;
  for (LightComponent* l : lights_.items()) l->enlisted_ = nullptr;
  for (CameraComponent* c : cameras_) c->enlisted_ = nullptr;
}

// Null is accepted and detaches, after which OnRender returns at once. Passing the current
// renderer again changes nothing, so its uploads are kept.
void RenderSystem::AttachRenderer(Renderer* renderer) {
  if (renderer == renderer_) return;
  renderer_ = renderer;
  // A fresh token: every asset uploads again for the new renderer.
  token_ = std::make_shared<const int>(0);
  // MeshOf compares this number to tell whether a component's cached pointer belongs to the
  // current renderer. primitives_ carries no such tag and has to be emptied by hand.
  generation_ = NextGeneration();
  primitives_.clear();
  // This texture belongs to the renderer, so the default particle material can be given it only
  // here.
  if (renderer_) defaultParticleMaterial_->material.texture = renderer_->SmokeTexture();
}

// Zero in either direction means no size was given; OnRender then asks the input module.
void RenderSystem::SetScreenSize(int width, int height) {
  screenW_ = std::max(0, width);
  screenH_ = std::max(0, height);
}

void RenderSystem::SetPresenter(std::function<void()> present) {
  present_ = std::move(present);
  // A frame still waiting is dropped rather than shown through the new presenter.
  presentPending_ = false;
}

// Shows a finished frame ahead of the next OnRender. Clearing the flag keeps that frame from being
// presented twice.
void RenderSystem::PresentNow() {
  if (present_ && presentPending_) present_();
  presentPending_ = false;
}

// ---- enlisting

void RenderSystem::Enlist(MeshRenderer* r, bool on) { on ? meshes_.Add(r) : meshes_.Remove(r); }
void RenderSystem::Enlist(LineRenderer* r, bool on) { on ? lines_.Add(r) : lines_.Remove(r); }
void RenderSystem::Enlist(ParticleSystem* p, bool on) { on ? particles_.Add(p) : particles_.Remove(p); }
void RenderSystem::Enlist(LightComponent* l, bool on) { on ? lights_.Add(l) : lights_.Remove(l); }
// Enlisting twice leaves one entry, and removal keeps the order of the rest. That order decides
// between cameras of equal depth in RenderCameras.
void RenderSystem::Enlist(CameraComponent* c, bool on) {
  auto it = std::find(cameras_.begin(), cameras_.end(), c);
  if (on && it == cameras_.end()) cameras_.push_back(c);
  if (!on && it != cameras_.end()) cameras_.erase(it);
  if (on) return;
  // Its captures cannot be served any more; their requesters hear so now.
  std::vector<CameraCapture> lost;
  for (auto k = cameraCaptures_.begin(); k != cameraCaptures_.end();) {
    if (k->camera.get() == c) {
      lost.push_back(std::move(*k));
      k = cameraCaptures_.erase(k);
    } else {
      ++k;
    }
  }
  // Called only after the loop over cameraCaptures_ has ended: a callback may request another
  // capture, and growing the vector inside that loop would invalidate its iterator.
  for (CameraCapture& k : lost)
    if (k.done) k.done(nullptr, "the camera was disabled or destroyed before its capture");
}

void RenderSystem::Rescan(Engine& engine) {
  // Components enabled before this module joined the engine enlist here once.
  scanned_ = true;
  auto take = [&](auto* c) {
    // A component that has already enlisted, here or with another system, is passed over. For the
    // rest the back pointer is set by hand, as the destructor relies on it to cut the tie.
    if (!c->isActiveAndEnabled() || c->enlisted_) return;
    c->enlisted_ = this;
    Enlist(c, true);
  };
  for (MeshRenderer* c : engine.FindObjectsOfType<MeshRenderer>()) take(c);
  for (LineRenderer* c : engine.FindObjectsOfType<LineRenderer>()) take(c);
  for (ParticleSystem* c : engine.FindObjectsOfType<ParticleSystem>()) take(c);
  for (LightComponent* c : engine.FindObjectsOfType<LightComponent>()) take(c);
  for (CameraComponent* c : engine.FindObjectsOfType<CameraComponent>()) take(c);
}

// Clearing the sky's name makes the next ApplyEnvironment look the skybox up again even if the new
// scene names the same one, and releases the old sky asset.
void RenderSystem::OnSceneSwitch(Engine&) {
  batches_.DropPending();
  skyName_.clear();
  skyAsset_.reset();
  sky_.reset();
}

// ---- GPU copies

std::shared_ptr<RenderTarget> RenderSystem::TargetOf(const RenderTextureAsset& rt) {
  if (!renderer_) return nullptr;
  if (!rt.gpu.ValidFor(token_)) {
    std::string error;
    // Set is called on failure too. The copy then counts as valid for this token with a null
    // resource, so the error is logged once and the next attempt waits for a new token. Upload and
    // FindMesh work the same way.
    rt.gpu.Set(token_, renderer_->CreateRenderTarget(rt.width, rt.height, error));
    if (!rt.gpu.resource) Log::Error("render texture '", rt.name(), "' (", rt.width, "x", rt.height, "): ", error);
  }
  return rt.gpu.resource;
}

namespace {

const Texture* Upload(Renderer& r, const std::shared_ptr<const int>& token, const TextureAsset& t) {
  if (!t.gpu.ValidFor(token)) {
    std::string error;
    // Works on a copy, so the asset's own options stay as they were when an unnamed texture
    // borrows the asset's name.
    TextureOptions o = t.options;
    if (o.name.empty()) o.name = t.name();
    t.gpu.Set(token, r.CreateTexture(t.image, o, error));
    if (!t.gpu.resource) Log::Error("texture '", t.name(), "': ", error);
  }
  return t.gpu.resource.get();
}

}  // namespace

const Material* RenderSystem::Resolve(MaterialAsset* m) {
  if (!m) m = defaultMaterial_.get();
  // Many renderers may share one material, so the work is done on the first request in a frame.
  // The system is compared as well, because two systems can reach the same frame number while
  // their GPU textures differ.
  if (m->resolvedFrame == frame_ && m->resolvedBy == this) return &m->material;
  m->resolvedFrame = frame_;
  m->resolvedBy = this;
  // The renderer reads the Material as it is; only the texture links are brought up to date.
  Material& mat = m->material;
  // White stands in when the picture could not be made. With neither link set, mat.texture is left
  // alone, which is how the smoke texture put straight into the default particle material
  // survives.
  if (m->renderTexture) {
    std::shared_ptr<RenderTarget> t = TargetOf(*m->renderTexture);
    const std::shared_ptr<Texture>& c = t ? t->ColorTexture() : renderer_->WhiteTexture();
    // Assigned only on a change, which spares the reference counting on most frames.
    if (mat.texture != c) mat.texture = c;
  } else if (m->texture) {
    Upload(*renderer_, token_, *m->texture);
    const std::shared_ptr<Texture>& c = m->texture->gpu.resource ? m->texture->gpu.resource : renderer_->WhiteTexture();
    if (mat.texture != c) mat.texture = c;
  }
  // Unlike above, nothing stands in here: after a failed upload the link is empty.
  if (m->emissiveTexture) {
    Upload(*renderer_, token_, *m->emissiveTexture);
    const std::shared_ptr<Texture>& c = m->emissiveTexture->gpu.resource;
    if (mat.emissiveTexture != c) mat.emissiveTexture = c;
  }
  return &mat;
}

// The GPU mesh a renderer draws, found again only when its mesh or primitive changed or the
// renderer was replaced.
const Mesh* RenderSystem::MeshOf(MeshRenderer& r) {
  MeshRenderer::MeshCache& c = r.meshCache_;
  // With a mesh asset set, the primitive name is ignored, so changing "Cube" to "Sphere" then
  // costs no lookup; without one, the names must match. A null result is a hit too, so an unknown
  // primitive is not searched for every frame.
  if (c.generation == generation_ && c.asset == r.mesh && (r.mesh || c.primitive == r.primitive)) return c.gpu;
  const Mesh* gpu = FindMesh(r);  // before the old asset is let go, so the new mesh cannot take its address
  c.generation = generation_;
  c.asset = r.mesh;
  if (r.mesh) c.primitive.clear();
  else c.primitive = r.primitive;
  c.gpu = gpu;
  // A number for this lookup alone within the system, so a changed mesh can be told even if the
  // pointer looks the same.
  c.serial = ++meshSerial_;
  return gpu;
}

const Mesh* RenderSystem::FindMesh(const MeshRenderer& r) {
  if (r.mesh) {
    const MeshAsset& a = *r.mesh;
    if (!a.gpu.ValidFor(token_)) {
      std::string error;
      a.gpu.Set(token_, renderer_->CreateMesh(a.data, error));
      if (!a.gpu.resource) Log::Error("mesh '", a.name(), "': ", error);
    }
    return a.gpu.resource.get();
  }
  // Shared by the renderers of this system that name the same shape. A null entry, left by a
  // failed upload, is returned as it is and not tried again until AttachRenderer clears the list.
  for (auto& [name, mesh] : primitives_)
    if (name == r.primitive) return mesh.get();
  const BuiltInShape* shape = FindBuiltInShape(r.primitive);
  if (!shape) return nullptr;
  std::string error;
  std::shared_ptr<Mesh> m = renderer_->CreateMesh(shape->data, error);
  if (!m) Log::Error("primitive '", r.primitive, "': ", error);
  if (m) {
    // Links the levels into a chain: the full sphere passes to the 16-sided one below 40 pixels,
    // and that one to the 10-sided below 12. `finer` is a raw pointer and relies on the level
    // before it to keep the shared pointer it was given.
    Mesh* finer = m.get();
    for (const PrimitiveDetail& d : shape->details) {
      std::shared_ptr<Mesh> coarser = renderer_->CreateMesh(d.data, error);
      if (!coarser) break;  // the finer shape then stands in at every size
      finer->SetCoarser(coarser, d.belowPixels);
      finer = coarser.get();
    }
  }
  primitives_.emplace_back(r.primitive, m);
  return m.get();
}

// ---- the frame

void RenderSystem::ApplyEnvironment(Engine& engine) {
  const RenderSettings& s = engine.settings().render;
  EnvironmentSettings& env = renderer_->Environment();
  float intensity = s.ambientIntensity;
  float density = s.fogDensity;
  // Only the local copies are corrected, so a density of -0.5 draws as 0 while the setting keeps
  // its value. The flag stops the same warning from being logged on every frame.
  if (!std::isfinite(intensity) || intensity < 0 || !std::isfinite(density) || density < 0) {
    if (!warnedSettings_)
      Log::Warning("render settings: ambientIntensity ", intensity, " or fogDensity ", density,
                   " is negative or not a number; 0 is used instead");
    warnedSettings_ = true;
    if (!std::isfinite(intensity) || intensity < 0) intensity = 0;
    if (!std::isfinite(density) || density < 0) density = 0;
  }
  // Sky and ground get the same colour, so the ambient light does not differ between above and
  // below.
  env.ambientSky = s.ambientLight;
  env.ambientGround = s.ambientLight;
  env.ambientIntensity = intensity;
  env.fog.enabled = s.fog;
  env.fog.mode = FogMode::ExponentialSquared;
  env.fog.color = s.fogColor;
  env.fog.density = density;

  // Searched only when the name changes. The name is stored before the search, so a skybox that
  // cannot be found is warned about once and not each frame. The built-in skies come first, and a
  // material file with the same name as one of them is not reached.
  if (s.skybox != skyName_) {
    skyName_ = s.skybox;
    skyAsset_.reset();
    sky_ = skyName_.empty() ? nullptr : skies_.Find(skyName_);
    if (!sky_ && !skyName_.empty()) {
      std::string error;
      skyAsset_ = engine.assets().Get<MaterialAsset>(skyName_, &error);
      if (skyAsset_ && skyAsset_->material.kind != MaterialKind::Sky) {
        error = "it is not a sky material (\"kind\": \"Sky\")";
        skyAsset_.reset();
      }
      if (!skyAsset_) Log::Warning("skybox '", skyName_, "': ", error, "; the sky shows the fog colour");
    }
  }
  env.sky = sky_;
  if (skyAsset_) {
    // The asset owns the material; share it without copying.
    env.sky = std::shared_ptr<Material>(skyAsset_, &skyAsset_->material);
  }
}

void RenderSystem::SubmitAll() {
  Renderer& r = *renderer_;
  bool haveSun = false;
  Light sun;
  for (LightComponent* l : lights_.items()) {
    const Light light = l->Describe();
    r.AddLight(light);
    // The strongest directional light counts as the sun. The strict comparison keeps the earlier
    // one in the list when two are equal.
    if (light.type == LightType::Directional && (!haveSun || light.intensity > sun.intensity)) {
      sun = light;
      haveSun = true;
    }
  }
  // A light's direction is the way it shines, and the disc sits where it comes from: light going
  // (0, -1, 0) puts the disc at (0, 1, 0). ApplyEnvironment must have run first, since it chooses
  // the sky written to here. Without a directional light the disc stays where it was.
  if (haveSun && r.Environment().sky) r.Environment().sky->sky.discDirection = -sun.direction;

  batches_.StartFrame();
  for (MeshRenderer* m : meshes_.items()) {
    // Comes before the material, so a renderer with nothing to draw does not set off texture
    // uploads.
    const Mesh* mesh = MeshOf(*m);
    if (!mesh) continue;
    const std::shared_ptr<MaterialAsset>& asset = m->drawnMaterialRef() ? m->drawnMaterialRef() : defaultMaterial_;
    const Material& material = *Resolve(asset.get());
    const Mat4& world = m->object().localToWorld();
    const std::uint32_t layers = m->layerMask();
    // True means a batch has taken this renderer on; submitting it as well would draw it twice.
    if (batches_.Draw(r, *m, asset, material, world, layers, generation_)) continue;
    r.Submit(*mesh, material, world, layers);
  }
  batches_.BakePending(r, generation_);
  for (LineRenderer* l : lines_.items()) {
    // One point makes no segment.
    if (l->positions.size() < 2) continue;
    r.SubmitLine(l->Strip(), *Resolve(l->drawnMaterial()), l->layerMask());
  }
  for (ParticleSystem* p : particles_.items()) {
    if (p->particleCount() == 0) continue;
    // The fallback is chosen here because Resolve would turn a null into the plain default
    // material, not the blended smoke one.
    MaterialAsset* m = p->drawnMaterial();
    r.SubmitParticles(p->emitter(), *Resolve(m ? m : defaultParticleMaterial_.get()), p->layerMask());
  }
}

void RenderSystem::RenderCameras(Engine&) {
  cameraScratch_.clear();
  for (CameraComponent* c : cameras_) {
    std::string problem;
    Camera cam = c->Describe(&problem);
    // The flag sits on the component, so a bad camera warns once while others can still give their
    // own warning.
    if (!problem.empty() && !c->warned_) {
      c->warned_ = true;
      Log::Warning(c->object().Path(), ": Camera values out of range (", problem, "); drawn with safe values");
    }
    if (c->targetTexture) {
      cam.target = TargetOf(*c->targetTexture);
      // Going on with a null target would make this a screen camera and draw its view over the
      // window.
      if (!cam.target) continue;
    }
    cameraScratch_.push_back(std::move(cam));
  }
  // Render-texture views first, so the screen views that show them see this frame's picture.
  // An insertion sort: stable, and unlike std::stable_sort it needs no buffer each frame.
  auto before = [](const Camera& a, const Camera& b) {
    // Target views come first, then lower depth before higher: screen 5, screen 0 and target 3 end
    // up as target 3, screen 0, screen 5. Cameras that tie are never swapped, so they keep the
    // order in which they enlisted.
    if (bool(a.target) != bool(b.target)) return bool(a.target);
    return a.depth < b.depth;
  };
  for (std::size_t i = 1; i < cameraScratch_.size(); ++i)
    for (std::size_t j = i; j > 0 && before(cameraScratch_[j], cameraScratch_[j - 1]); --j) std::swap(cameraScratch_[j], cameraScratch_[j - 1]);
  // After the sort the target views form the front of the list. They are rendered one at a time,
  // and the screen views go to the renderer together.
  const auto firstScreen = std::find_if(cameraScratch_.begin(), cameraScratch_.end(), [](const Camera& c) { return !c.target; });
  for (auto it = cameraScratch_.begin(); it != firstScreen; ++it) renderer_->RenderCamera(*it);
  renderer_->Render(std::span<const Camera>(&*firstScreen, std::size_t(cameraScratch_.end() - firstScreen)));
}

void RenderSystem::ServeCameraCaptures() {
  std::vector<CameraCapture> due;
  // Taken out of the member first: a callback that requests another capture adds to the emptied
  // list, and that one is served in a later frame instead of growing the vector under this loop.
  due.swap(cameraCaptures_);
  for (CameraCapture& k : due) {
    // The cast holds because RequestCameraCapture, which fills this list, accepts only a
    // CameraComponent. A destroyed camera reads as null here.
    auto* cam = static_cast<CameraComponent*>(k.camera.get());
    Image img;
    std::string error;
    bool ok = false;
    if (!cam) error = "the camera was destroyed before the capture";
    else {
      Camera c = cam->Describe();
      // The picture's size comes from the request, so the camera's own render texture plays no
      // part.
      c.target.reset();
      ok = renderer_->CaptureCamera(c, k.width, k.height, img, error);
    }
    if (k.done) k.done(ok ? &img : nullptr, error);
  }
}

void RenderSystem::OnRender(Engine& engine) {
  if (!renderer_) return;
  // Shows the frame finished last time before any of the new one is drawn.
  if (presentPending_ && present_) present_();
  presentPending_ = false;
  if (!scanned_) Rescan(engine);
  // Moved on before anything is submitted, so the marks from the last frame no longer match and
  // materials are resolved anew.
  ++frame_;

  int w = screenW_, h = screenH_;
  if (w <= 0 || h <= 0) {
    const Input* in = engine.module<Input>();
    const Vec2 s = in ? in->screenSize() : Vec2(0);
    w = int(s.x);
    h = int(s.y);
  }
  // Camera captures stay queued through such frames and are served once there is a size again.
  if (w <= 0 || h <= 0) return;  // a minimised window: nothing to draw into

  renderer_->BeginFrame(w, h);
  ApplyEnvironment(engine);
  SubmitAll();
  RenderCameras(engine);
  // Has to stay between SubmitAll and EndFrame: captures draw the items submitted for this frame,
  // and EndFrame lets go of them.
  ServeCameraCaptures();
  stats_ = renderer_->Stats();
  // Submitted items point into components and assets that may be destroyed before the
  // next frame; the renderer lets go of them now. The UI draws afterwards on its own.
  renderer_->EndFrame();
}

// ---- captures

bool RenderSystem::ReadScreen(Image& out, std::string& error) {
  if (!renderer_) {
    error = "nothing renders in this run";
    return false;
  }
  return renderer_->ReadPixels(nullptr, out, error);
}

bool RenderSystem::WriteScreenshot(const std::string& file, std::string& error) {
  Image img;
  if (!ReadScreen(img, error)) return false;
  return WritePng(file, img, error);
}

// A bad factor is answered before this returns, a good one only at the end of a frame, so `done`
// must be ready for both. It may also be empty.
void RenderSystem::RequestScreenCapture(std::string file, int superSize, std::function<void(bool, const std::string&)> done) {
  if (superSize < 1 || superSize > 4) {
    const std::string error = Cat("screen capture superSize ", superSize, " is outside 1..4");
    Log::Warning(error);
    if (done) done(false, error);
    return;
  }
  screenCaptures_.push_back({std::move(file), superSize, std::move(done)});
}

void RenderSystem::RequestCameraCapture(CameraComponent& camera, int width, int height,
                                        std::function<void(const Image*, const std::string&)> done) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    if (done) done(nullptr, Cat("capture size ", width, "x", height, " is outside 1..8192"));
    return;
  }
  if (!renderer_) {
    if (done) done(nullptr, "nothing renders in this run");
    return;
  }
  // Held through a Ref and not a plain pointer, because the camera may be destroyed before the
  // capture is served.
  cameraCaptures_.push_back({Ref<Component>(&camera), width, height, std::move(done)});
}

void RenderSystem::ServeScreenCaptures() {
  std::vector<ScreenCapture> due;
  // Swapped out for the same reason as the camera captures: callbacks may add new requests.
  due.swap(screenCaptures_);
  for (ScreenCapture& k : due) {
    Image img;
    std::string error;
    bool ok = ReadScreen(img, error);
    // Enlarges the picture already drawn instead of rendering it finer. Integer division repeats
    // each pixel in an n x n block: with n = 2, 640 x 360 becomes 1280 x 720, and columns 2 and 3
    // both come from column 1.
    if (ok && k.superSize > 1) {
      const int n = k.superSize;
      Image big(img.width * n, img.height * n, 4);
      for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) std::copy_n(img.At(x / n, y / n), 4, big.At(x, y));
      img = std::move(big);
    }
    if (ok) ok = WritePng(k.file, img, error);
    if (!ok) Log::Error("screen capture to ", k.file, ": ", error);
    if (k.done) k.done(ok, error);
  }
}

// Captures read the picture before it is handed on for presenting; the flag then leaves it to the
// next OnRender or PresentNow to show it.
void RenderSystem::OnFrameEnd(Engine&) {
  if (!renderer_) return;
  ServeScreenCaptures();
  if (present_) presentPending_ = true;
}

void AddRenderSystem(Engine& engine) { engine.AddModule(std::make_unique<RenderSystem>()); }

// Referring to the classes here also makes a linker keep their object files when they come from a
// static library. A new render component that scene files should be able to name belongs in this
// list.
void RegisterRenderClasses() {
  MeshRenderer::StaticClass();
  LineRenderer::StaticClass();
  ParticleSystem::StaticClass();
  CameraComponent::StaticClass();
  LightComponent::StaticClass();
  MapMarker::StaticClass();
}

}  // namespace ks
