/*
 * Runs the frame cycle and owns the setup around it. Create builds the GL objects that the rest
 * relies on; BeginFrame then empties the lists in RendererState, and the Submit calls fill them
 * with pointers plus a world-space bounding sphere for each item. Render orders the active cameras
 * and hands them to RenderCamera one at a time, so one set of submissions serves them all.
 * EndFrame drops the lists, after which the pointers are no longer held.
 */
#include "engine/render/renderer.h"

#include "engine/render/renderer_internal.h"

#include <algorithm>
#include <cmath>

namespace ks {

using namespace detail;

// life_ is a token shared with the meshes, textures and render targets this renderer creates: each
// gets a copy of it in its constructor.
Renderer::Renderer() : impl_(std::make_unique<RendererState>()), life_(std::make_shared<const bool>(true)) {}

// Needs the GL context still current. GL ignores the name 0 in these calls, so a renderer that
// Create gave up on halfway is torn down by the same code.
Renderer::~Renderer() {
  if (!impl_) return;
  GLuint buffers[3] = {impl_->instanceVbo, impl_->effectVbo, impl_->partIbo};
  glDeleteBuffers(3, buffers);
  GLuint vaos[2] = {impl_->effectVao, impl_->skyVao};
  glDeleteVertexArrays(2, vaos);
  GLuint skyBuffers[3] = {impl_->domeVbo, impl_->domeIbo, impl_->starVbo};
  glDeleteBuffers(3, skyBuffers);
  GLuint skyVaos[2] = {impl_->domeVao, impl_->starVao};
  glDeleteVertexArrays(2, skyVaos);
}

// On failure the unique_ptr destroys the half-built renderer. The order matters: instanceVbo and
// partIbo need their names before a mesh is created, because mesh vertex arrays record them, and
// white_ must exist before the sprite batch is initialised with it.
std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
  std::unique_ptr<Renderer> r(new Renderer());
  RendererState& d = *r->impl_;
  // The plainest variant of each program proves the shaders build on this driver; the rest
  // are built when first drawn (or all at once by PrewarmShaders).
  if (!d.MeshVariant(MeshKey(true, 0, false, true, false, 0), &error)) return nullptr;
  if (!d.BuildSky(&error)) return nullptr;
  if (!d.EffectVariant(0, &error)) return nullptr;
  glUseProgram(0);

  glGenBuffers(1, &d.instanceVbo);
  glGenBuffers(1, &d.effectVbo);
  glGenBuffers(1, &d.partIbo);
  glGenVertexArrays(1, &d.effectVao);
  glGenVertexArrays(1, &d.skyVao);
  BuildSkyGeometry(d);
  glBindVertexArray(d.effectVao);
  // glVertexAttribPointer captures the buffer bound here, so effectVao keeps reading effectVbo and
  // the layout is described once.
  glBindBuffer(GL_ARRAY_BUFFER, d.effectVbo);
  const GLsizei stride = sizeof(EffectVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalised bytes: the shader sees 255 as 1.0 and 51 as 0.2.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, rgba)));
  glBindVertexArray(0);

  GLint maxTex = 0, maxRb = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
  r->maxTextureSize_ = maxTex;
  r->maxRenderbufferSize_ = maxRb;

  const std::uint8_t white[4] = {255, 255, 255, 255};
  r->white_ = r->CreateTexture(1, 1, TextureFormat::RGBA8, white, {TextureFilter::Nearest, TextureWrap::Repeat, "white"}, error);
  if (!r->white_) return nullptr;
  r->smoke_ = r->CreateTexture(MakeSoftDisc(64), {TextureFilter::Mipmapped, TextureWrap::Clamp, "smoke"}, error);
  if (!r->smoke_) return nullptr;
  if (!r->sprites_.Init(r->white_.get(), error)) return nullptr;

  // Starting capacities, not limits; the vectors grow past them if a scene needs it.
  d.items.reserve(4096);
  d.opaque.reserve(4096);
  d.instances.reserve(4096);
  d.partIndices.reserve(1 << 16);
  d.effectVertices.reserve(8192);
  if (!CheckGl("Renderer::Create")) {
    error = "the GL context reported errors while the renderer was set up";
    return nullptr;
  }
  return r;
}


void Renderer::BeginFrame(int screenWidth, int screenHeight) {
  RendererState& d = *impl_;
  // A frame left open is closed first, which also ends a sprite pass still running.
  if (d.inFrame) EndFrame();
  d.inFrame = true;
  // A negative size counts as 0, which makes Render skip its own clear and ReadPixels refuse the
  // screen.
  d.screenWidth = std::max(screenWidth, 0);
  d.screenHeight = std::max(screenHeight, 0);
  d.items.clear();
  d.effects.clear();
  d.lights.clear();
  stats_ = {};
}

void Renderer::AddLight(const Light& light) {
  // A NaN or infinity in one component makes the whole sum non-finite, so one test covers a
  // vector.
  const bool finite = std::isfinite(light.intensity) && std::isfinite(light.range) &&
                      std::isfinite(light.position.x + light.position.y + light.position.z) &&
                      std::isfinite(light.direction.x + light.direction.y + light.direction.z);
  // Range is not checked for directional lights, nor direction for point lights. An intensity of
  // exactly 0 is accepted.
  if (!finite || light.intensity < 0 || (light.type != LightType::Directional && !(light.range > 0)) ||
      (light.type != LightType::Point && glm::length(light.direction) < 1e-6f)) {
    impl_->WarnOnce("a light with a non-finite, negative or zero value is ignored");
    return;
  }
  impl_->lights.push_back(light);
}

void Renderer::Submit(const Mesh& mesh, const Material& material, const Mat4& model, std::uint32_t layers) {
  if (material.kind == MaterialKind::Sky) {
    impl_->WarnOnce(Cat("sky material '", material.name, "' on a mesh is drawn as nothing; use EnvironmentSettings::sky"));
    return;
  }
  // A batch mesh has no index buffer of its own; its vertex array points at the shared partIbo, so
  // it cannot be drawn whole like other meshes.
  if (mesh.IsBatch()) {
    impl_->WarnOnce(Cat("batch mesh '", mesh.Name(), "' given to Submit is drawn as nothing; submit its parts"));
    return;
  }
  const Bounds& b = mesh.LocalBounds();
  // The sphere's radius grows by the longest axis of the matrix: a radius of 2 under scale (1, 3,
  // 1) becomes 6.
  const Vec3 center = Vec3(model * Vec4(b.center, 1));
  impl_->items.push_back({&mesh, &material, model, center, b.radius * MaxScale(model), layers, -1});
}

void Renderer::SubmitPart(const Mesh& batch, std::uint32_t part, const Material& material, std::uint32_t layers) {
  if (material.kind == MaterialKind::Sky) {
    impl_->WarnOnce(Cat("sky material '", material.name, "' on a mesh is drawn as nothing; use EnvironmentSettings::sky"));
    return;
  }
  if (part >= batch.Parts().size()) {
    impl_->WarnOnce(Cat("part ", part, " of batch mesh '", batch.Name(), "' does not exist; it is not drawn"));
    return;
  }
  const MeshPart& p = batch.Parts()[part];
  // The vertices are already in world space, so the matrix is identity and the part's own sphere
  // is used unchanged.
  impl_->items.push_back({&batch, &material, Mat4(1), p.center, p.radius, layers, std::int32_t(part)});
}

void Renderer::SubmitLine(const LineStrip& line, const Material& material, std::uint32_t layers) {
  if (line.points.size() < 2) return;
  // The sphere encloses the points' bounding box, widened by the line width. Points (0,0,0) and
  // (4,0,0) with width 0.5 give centre (2,0,0) and radius 2.5.
  Vec3 lo = line.points[0], hi = lo;
  for (const Vec3& p : line.points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  impl_->effects.push_back({&line, nullptr, &material, (lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f + line.width, layers});
}

void Renderer::SubmitParticles(const ParticleEmitter& emitter, const Material& material, std::uint32_t layers) {
  if (emitter.Count() == 0) return;
  Vec3 c;
  float r;
  // Bounds are taken now but the emitter is kept by pointer, so it should not be stepped between
  // this call and Render.
  emitter.ComputeBounds(c, r);
  impl_->effects.push_back({nullptr, &emitter, &material, c, r, layers});
}

// stats_ is left alone, so the counts can still be read until the next BeginFrame.
void Renderer::EndFrame() {
  RendererState& d = *impl_;
  if (sprites_.Active()) {
    d.WarnOnce("EndFrame with a sprite pass still open; it was drawn");
    sprites_.End();
  }
  d.items.clear();
  d.effects.clear();
  d.lights.clear();
  d.inFrame = false;
}

void Renderer::Render(std::span<const Camera> cameras) {
  RendererState& d = *impl_;
  // Holds pointers into the caller's span, good only during this call.
  d.cameraOrder.clear();
  bool screenCleared = false;
  for (const Camera& c : cameras) {
    if (!c.active) continue;
    d.cameraOrder.push_back(&c);
    // Viewports are fractions of the screen. Only a clearing camera that covers 0..1 both ways
    // counts: two half-width cameras side by side do not, and the black clear below still runs.
    const ViewportRect& v = c.viewport;
    if (!c.target && (c.clear == ClearMode::Sky || c.clear == ClearMode::SolidColor) && v.x <= 0 && v.y <= 0 &&
        v.x + v.width >= 1 && v.y + v.height >= 1)
      screenCleared = true;
  }
  std::stable_sort(d.cameraOrder.begin(), d.cameraOrder.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (!screenCleared && d.screenWidth > 0 && d.screenHeight > 0) {
    // Nothing paints the whole screen: start from black, not from last frame's leftovers.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, d.screenWidth, d.screenHeight);
    // glClear obeys the scissor box and the write masks, so leftovers from an earlier pass would
    // leave parts of the screen uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  for (const Camera* c : d.cameraOrder) RenderCamera(*c);
}

void Renderer::Finish() { glFinish(); }

bool Renderer::PrewarmShaders(std::string& error) {
  RendererState& d = *impl_;
  // Of the 320 keys 176 are valid: 160 lit ones, and 16 unlit ones, which can have neither
  // specular nor local lights.
  for (unsigned key = 0; key < kMeshVariantCount; ++key) {
    if (ValidMeshKey(key) && !d.MeshVariant(key, &error)) return false;
  }
  for (int fog = 0; fog < 4; ++fog) {
    if (!d.EffectVariant(fog, &error)) return false;
  }
  if (!d.BuildSky(&error)) return false;
  glUseProgram(0);
  return true;
}

}  // namespace ks
