// One camera's view of the frame: clear, choose lights, cull and sort, then draw the opaque
// batches, the sky behind them and the transparent items farthest first.
#include "engine/render/renderer.h"

#include "engine/render/renderer_internal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace ks {

using namespace detail;

namespace {

// Holds references only, so the camera, settings and stats passed in must outlive Run. The work
// lists live in RendererState and are refilled for each camera, which means two passes on the same
// state must not overlap.
class CameraPass {
public:
  CameraPass(RendererState& d, const EnvironmentSettings& settings, FrameStats& stats, const Texture& white, const Camera& cam)
      : d_(d), environment_(settings), stats_(stats), white_(white), cam_(cam), lb_(d.block) {}

  // The order matters. BindAndClear settles the fog mode and viewProj_, from which SetUpView takes
  // the frustum; ChooseLights needs that frustum and the eye; Gather needs the chosen lights to
  // build each item's mask; Upload sends the lists Gather filled, and the draw steps address them
  // by the offsets Gather stored.
  void Run() {
    if (!BindAndClear()) return;
    SetUpView();
    ChooseLights();
    Gather();
    Upload();
    DrawOpaque();
    DrawSky();
    DrawTransparent();
    // With no vertex array of ours bound, a later element buffer binding cannot change one of the
    // meshes.
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    CheckGl("Renderer::RenderCamera");
  }

private:
  bool BindAndClear();
  void SetUpView();
  void ChooseLights();
  void Gather();
  void Upload();
  void DrawOpaque();
  void DrawSky();
  void DrawTransparent();
  std::uint32_t LightsReaching(const Material& m, const Vec3& center, float radius) const;
  bool UseMeshMaterial(const Material& m, std::uint32_t lights);
  void DrawInstances(const Mesh& mesh, std::uint32_t first, std::uint32_t count);
  void DrawParts(const Mesh& batch, std::uint32_t firstIndex, std::uint32_t indexCount, std::uint32_t parts);
  void AppendPart(const Mesh& batch, std::int32_t part);
  float PixelRadius(float radius, float depth) const;
  void ChooseDetail(const MeshItem& it, float depth, const Mesh*& mesh, std::int32_t& part) const;
  // Null stands for plain white. The unit is left active, so Run goes back to unit 0 at the end.
  void BindTexture(int unit, const Texture* t) {
    if (t && cam_.target && t == cam_.target->ColorTexture().get()) {
      // Sampling the picture being drawn is undefined in GL; show plain white instead.
      d_.WarnOnce(Cat("a material samples render target '", t->Name(), "' while a camera draws into it"));
      t = nullptr;
    }
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, (t ? t : &white_)->Handle());
  }

  RendererState& d_;
  const EnvironmentSettings& environment_;
  FrameStats& stats_;
  const Texture& white_;
  const Camera& cam_;
  // Refers to d.block, so what ChooseLights writes stays in the renderer state until the next
  // camera resets it.
  RendererState::LightBlock& lb_;

  const Material* sky_ = nullptr;
  bool fogOn_ = false;
  // 0 is no fog, 1 linear, 2 exponential, 3 any other mode. It picks the shader variant and is
  // also sent in fogParams.
  int fogMode_ = 0;
  float aspect_ = 1;
  int viewportHeight_ = 1;
  float pixelsPerUnit_ = 1;  // on screen, per world unit at depth 1 (perspective) or anywhere (orthographic)
  Mat4 viewProj_{1};
  Frustum frustum_{};
  Vec3 eye_{0}, forward_{0}, right_{0}, up_{0};
  // Compared with the stamps kept on each shader variant, to tell whether its uniforms were
  // already set for this camera.
  std::uint32_t serial_ = 0;
  // The program now in use, if it is a mesh or effect one; at most one of these two is set. Code
  // that calls glUseProgram must keep them in step, or a later draw would skip the switch and run
  // with the wrong program.
  Variant<MeshUniforms>* meshProgram_ = nullptr;
  Variant<EffectUniforms>* effectProgram_ = nullptr;
};

// Returns false when there is nothing to draw into, before any GL call, so the caller can drop the
// camera without undoing state.
bool CameraPass::BindAndClear() {
  const RenderTarget* target = cam_.target.get();
  const int tw = target ? target->Width() : d_.screenWidth;
  const int th = target ? target->Height() : d_.screenHeight;
  if (tw <= 0 || th <= 0) {
    d_.WarnOnce("RenderCamera before BeginFrame gave a screen size; nothing drawn");
    return false;
  }
  const ViewportRect& v = cam_.viewport;
  // The edges are rounded, not the width, so neighbouring viewports meet without a gap or an
  // overlap. On a target 101 wide, the left half ends at lround(50.5) = 51 and the right half
  // starts at 51, giving widths 51 and 50.
  const int x0 = std::clamp(int(std::lround(v.x * float(tw))), 0, tw);
  const int y0 = std::clamp(int(std::lround(v.y * float(th))), 0, th);
  const int x1 = std::clamp(int(std::lround((v.x + v.width) * float(tw))), 0, tw);
  const int y1 = std::clamp(int(std::lround((v.y + v.height) * float(th))), 0, th);
  const int vw = x1 - x0, vh = y1 - y0;
  if (vw <= 0 || vh <= 0) return false;
  ++stats_.cameras;

  glBindFramebuffer(GL_FRAMEBUFFER, target ? target->Framebuffer() : 0);
  glViewport(x0, y0, vw, vh);
  // glClear ignores the viewport but obeys the scissor box. Without it, a camera covering part of
  // the target would wipe what other cameras drew around it.
  const bool partial = x0 > 0 || y0 > 0 || vw < tw || vh < th;
  if (partial) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, vw, vh);
  }
  const FogSettings& fog = environment_.fog;
  fogOn_ = fog.enabled && cam_.fog;
  fogMode_ = !fogOn_ ? 0 : fog.mode == FogMode::Linear ? 1 : fog.mode == FogMode::Exponential ? 2 : 3;
  const auto& sky = environment_.sky;
  sky_ = sky && sky->kind == MaterialKind::Sky ? sky.get() : nullptr;
  if (cam_.clear == ClearMode::Sky && sky && !sky_)
    d_.WarnOnce(Cat("material '", sky->name, "' is not a sky material; the sky is cleared to the fog colour"));

  GLbitfield bits = 0;
  Color color = cam_.clearColor;
  switch (cam_.clear) {
    case ClearMode::Sky:
      bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
      // The horizon colour also remains as the background when DrawSky returns early because one
      // of its programs is missing.
      color = sky_ ? sky_->sky.horizon : fog.color;
      break;
    case ClearMode::SolidColor: bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT; break;
    case ClearMode::DepthOnly: bits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT; break;
    case ClearMode::Nothing: break;
  }
  if (bits) {
    // glClear obeys the write masks, and DrawSky leaves depth writes off. If the camera before had
    // nothing transparent, they are still off here and the depth buffer would keep its old
    // contents.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepthf(1);
    glClear(bits);
  }
  if (partial) glDisable(GL_SCISSOR_TEST);
  aspect_ = float(vw) / float(vh);
  viewportHeight_ = vh;
  viewProj_ = ProjectionMatrix(cam_, aspect_) * ViewMatrix(cam_);
  // For a viewport 720 high, an orthographic size of 5 gives 720 / 10 = 72 pixels per unit. A 60
  // degree view gives 720 / (2 * 0.577), about 624 at depth 1; PixelRadius then divides by the
  // depth.
  pixelsPerUnit_ = cam_.orthographic ? float(vh) / (2 * cam_.orthographicSize)
                                     : float(vh) / (2 * std::tan(cam_.fieldOfView * 0.5f * kDeg2Rad));
  return true;
}

void CameraPass::SetUpView() {
  frustum_ = FrustumFromMatrix(viewProj_);
  eye_ = cam_.position;
  forward_ = cam_.rotation * kForward;
  right_ = cam_.rotation * kRight;
  up_ = cam_.rotation * kUp;
  // A new number makes the stamps on the shader variants stale, so the first use of each variant
  // sends this camera's uniforms again.
  serial_ = ++d_.cameraSerial;
}

void CameraPass::ChooseLights() {
  // Values from the last camera must not carry over: reach.spot is written below just for spots,
  // the sun just when there is one, and the fog just when it is on.
  lb_ = {};
  const Light* sun = nullptr;
  d_.lightChoice.clear();
  // Rank local lights by how strongly they reach a point a little ahead of the camera, where
  // the player looks; far lamps of a long street lose to the bus's own headlights.
  const Vec3 focus = eye_ + forward_ * std::min(15.0f, cam_.farClip * 0.5f);
  for (const Light& l : d_.lights) {
    if (l.type == LightType::Directional) {
      // The strongest directional light becomes the sun; on equal intensity the earlier one stays.
      if (!sun || l.intensity > sun->intensity) sun = &l;
      continue;
    }
    if (!frustum_.IntersectsSphere(l.position, l.range)) continue;
    const Vec3 dv = l.position - focus;
    // The score is negated so that an ascending sort puts the strongest first. Intensity 2, range
    // 10 and 7 units from the focus give -(2 * 100) / (1 + 49) = -4, which beats the same lamp
    // farther off. The 1 keeps the division finite for a light right at the focus.
    d_.lightChoice.push_back({-(l.intensity * l.range * l.range) / (1.0f + glm::dot(dv, dv)), &l});
  }
  if (sun) {
    // Turned round to point towards the sun instead of along its rays.
    lb_.sunDir = -glm::normalize(sun->direction);
    lb_.sunColor = Rgb(sun->color, sun->intensity);
  }
  const float amb = std::max(0.0f, environment_.ambientIntensity);
  lb_.ambientSky = Rgb(environment_.ambientSky, amb);
  lb_.ambientGround = Rgb(environment_.ambientGround, amb);
  const std::size_t keep = std::min<std::size_t>(d_.lightChoice.size(), kMaxLocalLights);
  // Only the kept front part gets ordered. Equal scores are split by address, so the pick among
  // them does not hang on the sort, which is not stable.
  std::partial_sort(d_.lightChoice.begin(), d_.lightChoice.begin() + std::ptrdiff_t(keep), d_.lightChoice.end(),
                    [](const auto& a, const auto& b) { return a.first < b.first || (a.first == b.first && a.second < b.second); });
  for (std::size_t i = 0; i < keep; ++i) {
    const Light& l = *d_.lightChoice[i].second;
    lb_.pos[i] = Vec4(l.position, 1.0f / (l.range * l.range));
    float cosOuter = -2, sharp = 1;  // a point light: every direction is inside the "cone"
    Vec3 dir{0, -1, 0};
    RendererState::LightBlock::Reach& reach = lb_.reach[i];
    reach.position = l.position;
    reach.range = l.range;
    if (l.type == LightType::Spot) {
      const float half = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
      cosOuter = std::cos(half);
      // One over the gap between the cosines at 75% of the half angle and at the full half angle.
      // A 60 degree spot gives 1 / (0.924 - 0.866), about 17. For a 1 degree spot the gap is below
      // 1e-4, so the floor limits the result to 10000.
      sharp = 1.0f / std::max(std::cos(half * 0.75f) - cosOuter, 1e-4f);
      dir = glm::normalize(l.direction);
      reach.spot = true;
      reach.direction = dir;
      reach.cosHalf = cosOuter;
      reach.sinHalf = std::sin(half);
    }
    lb_.color[i] = Vec4(Rgb(l.color, l.intensity), sharp);
    lb_.spot[i] = Vec4(dir, cosOuter);
  }
  lb_.count = int(keep);
  // Camera-facing effects have no normal: lit ones take the mean ambient and half the sun.
  lb_.effectLight = (lb_.ambientSky + lb_.ambientGround) * 0.5f + lb_.sunColor * 0.5f;
  if (fogOn_) {
    const FogSettings& fog = environment_.fog;
    // The floor keeps 1 / span finite and positive when the fog's end equals its start or lies
    // before it.
    const float span = std::max(fog.end - fog.start, 1e-3f);
    lb_.fogParams = Vec4(float(fogMode_), std::max(fog.density, 0.0f), fog.start, 1.0f / span);
    lb_.fogColor = Rgb(fog.color);
  }
}

// Beyond a light's range, and outside a spot's cone, the light's share in the mesh shader is
// exactly zero, so an item drawn without the lights that cannot reach its bounding sphere
// looks the same while each of its fragments skips their work. The spot test measures from
// the sphere's centre to the cone's side, which never overstates the true distance.
std::uint32_t CameraPass::LightsReaching(const Material& m, const Vec3& center, float radius) const {
  // An empty mask for unlit materials also lets Gather put their items in one group wherever they
  // stand among the lights.
  if (!m.lit) return 0;
  const float r = radius * 1.001f + 1e-3f;  // room for the rounding of the bounds
  std::uint32_t mask = 0;
  for (int i = 0; i < lb_.count; ++i) {
    const RendererState::LightBlock::Reach& l = lb_.reach[i];
    const Vec3 v = center - l.position;
    const float v2 = glm::dot(v, v);
    const float reach = l.range + r;
    if (v2 > reach * reach) continue;
    if (l.spot) {
      // Splits the offset into a part along the spot's axis and a part across it. With a half
      // angle of 30 degrees, a centre 10 along and 8 across is 0.866 * 8 - 0.5 * 10 = 1.93 outside
      // the cone's side, so a padded radius of 1 misses and 2 is kept. The max guards the square
      // root against a slightly negative rounding result.
      const float along = glm::dot(v, l.direction);
      const float across = std::sqrt(std::max(v2 - along * along, 0.0f));
      if (l.cosHalf * across - l.sinHalf * along > r) continue;
    }
    // Bit i means slot i of the light block, the numbering UseMeshMaterial uses to pick the lights
    // out again.
    mask |= 1u << unsigned(i);
  }
  return mask;
}

// Radius 2 at depth 50 with 624 pixels per unit covers about 25 pixels. Infinity is below no
// threshold, so ChooseDetail keeps the finest level for things around or behind the camera.
float CameraPass::PixelRadius(float radius, float depth) const {
  if (cam_.orthographic) return radius * pixelsPerUnit_;
  if (depth <= radius) return std::numeric_limits<float>::infinity();  // around the camera
  return radius * pixelsPerUnit_ / depth;
}

// Starts from the item's own level and steps to a coarser one while the size on screen is under
// that level's threshold. At 25 pixels, thresholds of 40 and then 20 give one step. Parts step by
// index inside the same batch, so the mesh stays the same and grouping still works; whole meshes
// follow pointers. Either chain must come to an end, since nothing else stops the loop.
void CameraPass::ChooseDetail(const MeshItem& it, float depth, const Mesh*& mesh, std::int32_t& part) const {
  mesh = it.mesh;
  part = it.part;
  if (part >= 0) {
    const std::vector<MeshPart>& parts = it.mesh->Parts();
    if (parts[std::size_t(part)].coarser < 0) return;
    const float px = PixelRadius(it.radius, depth);
    while (parts[std::size_t(part)].coarser >= 0 && px < parts[std::size_t(part)].coarserBelow) part = parts[std::size_t(part)].coarser;
    return;
  }
  if (!mesh->Coarser()) return;
  const float px = PixelRadius(it.radius, depth);
  while (mesh->Coarser() && px < mesh->CoarserBelow()) mesh = mesh->Coarser();
}

void CameraPass::Gather() {
  d_.opaque.clear();
  d_.groups.clear();
  d_.transparent.clear();
  d_.instances.clear();
  d_.partIndices.clear();
  d_.effectVertices.clear();
  for (std::uint32_t i = 0; i < d_.items.size(); ++i) {
    const MeshItem& it = d_.items[i];
    // Items on layers this camera does not draw count as culled too; effects rejected further down
    // are not counted.
    if (!(it.layers & cam_.cullingMask) || !frustum_.IntersectsSphere(it.center, it.radius)) {
      ++stats_.culled;
      continue;
    }
    const std::uint32_t lights = LightsReaching(*it.material, it.center, it.radius);
    const Vec3 dv = it.center - eye_;
    // Distance along the view axis, negative behind the eye. It serves the detail choice and the
    // opaque order, while transparent entries sort by squared straight distance, which needs no
    // square root.
    const float depth = glm::dot(dv, forward_);
    const Mesh* mesh;
    std::int32_t part;
    ChooseDetail(it, depth, mesh, part);
    if (it.material->Transparent()) {
      // The two zeros are the entry's first and count, filled in after the sort so that the
      // uploaded data follows the drawing order.
      d_.transparent.push_back({glm::dot(dv, dv), true, i, mesh, part, 0, 0, lights});
    } else {
      d_.opaque.push_back({it.material, mesh, lights, depth, i, part});
    }
  }
  for (std::uint32_t i = 0; i < d_.effects.size(); ++i) {
    const EffectItem& e = d_.effects[i];
    if (!(e.layers & cam_.cullingMask) || !frustum_.IntersectsSphere(e.center, e.radius)) continue;
    const Vec3 dv = e.center - eye_;
    d_.transparent.push_back({glm::dot(dv, dv), false, i, nullptr, -1, 0, 0, 0});
  }
  // Items alike in material, mesh and light mask must end up side by side, because the grouping
  // below only compares neighbours. Material comes first since changing it costs the most state.
  // std::less gives unrelated pointers a total order, which plain < does not promise.
  std::sort(d_.opaque.begin(), d_.opaque.end(), [](const OpaqueEntry& a, const OpaqueEntry& b) {
    if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
    if (a.mesh != b.mesh) return std::less<const Mesh*>()(a.mesh, b.mesh);
    if (a.lights != b.lights) return a.lights < b.lights;
    return a.depth < b.depth;  // near first: the depth test then rejects what hides behind
  });
  for (std::uint32_t i = 0; i < d_.opaque.size();) {
    const OpaqueEntry& a = d_.opaque[i];
    std::uint32_t j = i + 1;
    while (j < d_.opaque.size() && d_.opaque[j].material == a.material && d_.opaque[j].mesh == a.mesh &&
           d_.opaque[j].lights == a.lights)
      ++j;
    // A group is a run in d_.opaque given by start and length: two entries alike followed by a
    // different one give {0, 2} and {2, 1}. The offsets stay zero until the loop further down sets
    // them.
    d_.groups.push_back({i, j - i, 0, 0, 0});
    i = j;
  }
  // Being stable, the sort keeps entries at equal distance in the order they were added, meshes
  // before effects, so they do not swap from frame to frame while the lists stay the same.
  std::stable_sort(d_.transparent.begin(), d_.transparent.end(),
                   [](const TransparentEntry& a, const TransparentEntry& b) { return a.distance2 > b.distance2; });
  // Instanced groups take their model matrices; groups of batch parts a list of the parts'
  // indices, nearest part first, drawn with one identity matrix.
  bool anyParts = false;
  for (OpaqueGroup& g : d_.groups) {
    // The members of a group share one mesh, so its first entry decides for the whole group.
    if (d_.opaque[g.first].mesh->IsBatch()) {
      anyParts = true;
      g.firstIndex = std::uint32_t(d_.partIndices.size());
      for (std::uint32_t k = g.first; k < g.first + g.count; ++k) AppendPart(*d_.opaque[k].mesh, d_.opaque[k].part);
      g.indexCount = std::uint32_t(d_.partIndices.size()) - g.firstIndex;
      continue;
    }
    g.firstInstance = std::uint32_t(d_.instances.size());
    for (std::uint32_t k = g.first; k < g.first + g.count; ++k) d_.instances.push_back(d_.items[d_.opaque[k].item].model);
  }
  for (TransparentEntry& t : d_.transparent) {
    // Transparent entries are not grouped, as merging them could break the farthest first order;
    // each gets a range or matrix of its own.
    if (t.isMesh && t.part >= 0) {
      anyParts = true;
      t.first = std::uint32_t(d_.partIndices.size());
      AppendPart(*t.mesh, t.part);
      t.count = std::uint32_t(d_.partIndices.size()) - t.first;
      continue;
    }
    if (t.isMesh) {
      t.first = std::uint32_t(d_.instances.size());
      d_.instances.push_back(d_.items[t.item].model);
      continue;
    }
    const EffectItem& e = d_.effects[t.item];
    // Taken before the build call, which appends to the shared vertex list; the count it returns
    // is what DrawTransparent draws from this start.
    t.first = std::uint32_t(d_.effectVertices.size());
    const int n = e.line ? BuildLineVertices(*e.line, eye_, d_.effectVertices)
                         : BuildParticleVertices(*e.emitter, eye_, right_, up_, d_.particleOrder, d_.effectVertices);
    t.count = std::uint32_t(n);
  }
  if (anyParts) {
    d_.identityInstance = std::uint32_t(d_.instances.size());
    d_.instances.push_back(Mat4(1));
  }
}

// The indices are copied unchanged, so they still refer to the batch's own vertices and must be
// drawn with that batch's vertex array.
void CameraPass::AppendPart(const Mesh& batch, std::int32_t part) {
  const MeshPart& p = batch.Parts()[std::size_t(part)];
  const std::uint32_t* src = batch.PartIndices().data() + p.firstIndex;
  d_.partIndices.insert(d_.partIndices.end(), src, src + p.indexCount);
}

void CameraPass::Upload() {
  // One upload each for all instance matrices, batch part indices and effect vertices of this
  // camera; the buffers are orphaned so the GPU may still read last camera's data.
  if (!d_.partIndices.empty()) {
    glBindVertexArray(0);  // the element binding belongs to the bound vertex array
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d_.partIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d_.partIndices.size() * sizeof(std::uint32_t)), d_.partIndices.data(),
                 GL_STREAM_DRAW);
  }
  if (!d_.instances.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, d_.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d_.instances.size() * sizeof(Mat4)), d_.instances.data(), GL_STREAM_DRAW);
  }
  if (!d_.effectVertices.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, d_.effectVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d_.effectVertices.size() * sizeof(EffectVertex)), d_.effectVertices.data(),
                 GL_STREAM_DRAW);
  }
}

// Makes the material's program and state current for the next draw. False means there is no usable
// variant, and the caller must skip the draw, since the state of an earlier material is still set.
bool CameraPass::UseMeshMaterial(const Material& m, std::uint32_t lights) {
  // The variant depends on how many lights there are, not on which. Masks 0b0011 and 0b0101 share
  // a program, so the light values are tracked apart from it through lightSet.
  const int lightCount = m.lit ? std::popcount(lights) : 0;
  const unsigned key = MeshKey(m.lit, lightCount, m.specular > 0, m.texture != nullptr, m.emissiveTexture != nullptr,
                               m.receivesFog ? fogMode_ : 0);
  Variant<MeshUniforms>* v = d_.MeshVariant(key);
  if (!v) return false;
  const MeshUniforms& u = v->u;
  if (v != meshProgram_) {
    glUseProgram(v->program->Id());
    meshProgram_ = v;
    effectProgram_ = nullptr;
  }
  // Uniform values belong to the program object and survive a switch to another program, so once
  // per camera and variant is enough.
  if (v->cameraStamp != serial_) {
    v->cameraStamp = serial_;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj_[0][0]);
    glUniform3fv(u.cameraPos, 1, &eye_[0]);
    glUniform3fv(u.sunDir, 1, &lb_.sunDir[0]);
    glUniform3fv(u.sunColor, 1, &lb_.sunColor[0]);
    glUniform3fv(u.ambientSky, 1, &lb_.ambientSky[0]);
    glUniform3fv(u.ambientGround, 1, &lb_.ambientGround[0]);
    glUniform4fv(u.fogParams, 1, &lb_.fogParams[0]);
    glUniform3fv(u.fogColor, 1, &lb_.fogColor[0]);
  }
  if (lightCount > 0 && (v->lightStamp != serial_ || v->lightSet != lights)) {
    v->lightStamp = serial_;
    v->lightSet = lights;
    // The chosen lights in the camera's order, so the shader adds them up as it would all four.
    Vec4 pos[kMaxLocalLights], color[kMaxLocalLights], spot[kMaxLocalLights];
    int n = 0;
    // Packs the selected lights to the front: mask 0b101 puts lights 0 and 2 in slots 0 and 1,
    // matching a variant built for two lights.
    for (int i = 0; i < lb_.count; ++i) {
      if (!(lights & (1u << unsigned(i)))) continue;
      pos[n] = lb_.pos[i];
      color[n] = lb_.color[i];
      spot[n] = lb_.spot[i];
      ++n;
    }
    glUniform4fv(u.lightPos, n, &pos[0][0]);
    glUniform4fv(u.lightColor, n, &color[0][0]);
    glUniform4fv(u.lightSpot, n, &spot[0][0]);
  }
  glUniform4f(u.texST, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
  glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
  glUniform3f(u.emissive, m.emissive.r, m.emissive.g, m.emissive.b);
  glUniform2f(u.specular, std::max(m.specular, 0.0f), std::max(m.shininess, 1.0f));
  // Without a texture nothing is bound, because the key already chose a variant for that case.
  if (m.texture) BindTexture(0, m.texture.get());
  if (m.emissiveTexture) BindTexture(1, m.emissiveTexture.get());
  if (m.doubleSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  return true;
}

// The vertex array must be bound first, as the attribute pointers are recorded in it together with
// the buffer bound at that moment. They are set again for each draw, because the same mesh may
// start at another matrix next time. With first = 5, column 2 begins at byte 5 * 64 + 2 * 16 =
// 352.
void CameraPass::DrawInstances(const Mesh& mesh, std::uint32_t first, std::uint32_t count) {
  glBindVertexArray(mesh.Vao());
  glBindBuffer(GL_ARRAY_BUFFER, d_.instanceVbo);
  // GLES 3.0 has no base instance: point the matrix attributes at this batch instead.
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(std::uintptr_t(first) * sizeof(Mat4) + c * sizeof(Vec4)));
  }
  glDrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount(), GL_UNSIGNED_INT, nullptr, GLsizei(count));
  ++stats_.drawCalls;
  stats_.instances += int(count);
  stats_.triangles += (long long)(mesh.IndexCount() / 3) * count;
}

// Draws a range of the index list gathered for this camera as one instance. The parts count only
// feeds the statistics; the model matrix is the identity entry that Gather appends whenever parts
// are present.
void CameraPass::DrawParts(const Mesh& batch, std::uint32_t firstIndex, std::uint32_t indexCount, std::uint32_t parts) {
  glBindVertexArray(batch.Vao());  // its element buffer is the part index list
  glBindBuffer(GL_ARRAY_BUFFER, d_.instanceVbo);
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                          reinterpret_cast<void*>(std::uintptr_t(d_.identityInstance) * sizeof(Mat4) + c * sizeof(Vec4)));
  }
  glDrawElementsInstanced(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(std::uintptr_t(firstIndex) * sizeof(std::uint32_t)), 1);
  ++stats_.drawCalls;
  stats_.instances += int(parts);
  stats_.triangles += indexCount / 3;
}

void CameraPass::DrawOpaque() {
  // State is set in full here because the sky and transparent passes of an earlier camera leave
  // culling and other settings changed.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glCullFace(GL_BACK);
  // Meshes wind cross(b - a, c - a) outward, which a left-handed view shows clockwise.
  glFrontFace(GL_CW);
  const Material* current = nullptr;
  std::uint32_t currentLights = 0;
  bool usable = false;
  for (const OpaqueGroup& g : d_.groups) {
    const OpaqueEntry& e = d_.opaque[g.first];
    // Neighbouring groups may differ in the mesh alone, and then the material set up before still
    // holds. The result is remembered, so a material without a program is skipped for its
    // remaining groups with that light mask instead of being tried again.
    if (e.material != current || e.lights != currentLights) {
      current = e.material;
      currentLights = e.lights;
      usable = UseMeshMaterial(*current, currentLights);
    }
    if (!usable) continue;
    if (e.mesh->IsBatch()) DrawParts(*e.mesh, g.firstIndex, g.indexCount, g.count);
    else DrawInstances(*e.mesh, g.firstInstance, g.count);
  }
}

void CameraPass::DrawSky() {
  // After the opaque pass and on the far plane, so only uncovered pixels take the sky.
  if (cam_.clear != ClearMode::Sky || !sky_) return;
  if (!d_.skyDome.program || !d_.skyDisc.program || !d_.skyStars.program) return;
  const SkyParams& s = sky_->sky;
  // The sky is infinitely far: rotation only. A map camera's parallel projection has no
  // directions to show, so the sky takes a perspective one of the same shape.
  Camera skyCam = cam_;
  skyCam.position = Vec3(0);
  skyCam.orthographic = false;
  skyCam.nearClip = 0.1f;
  skyCam.farClip = 10;
  const Mat4 viewProj = ProjectionMatrix(skyCam, aspect_) * ViewMatrix(skyCam);
  Vec3 disc = s.discDirection;
  // A direction too short to normalise falls back to straight up, which avoids dividing by zero.
  disc = glm::length(disc) > 1e-6f ? glm::normalize(disc) : Vec3(0, 1, 0);
  const float discTan = std::tan(std::clamp(s.discSize, 0.0f, 30.0f) * kDeg2Rad);
  const Color& fog = environment_.fog.color;
  const float stars = Clamp01(s.stars);
  auto setUniforms = [&](const Variant<SkyUniforms>& v) {
    const SkyUniforms& u = v.u;
    glUseProgram(v.program->Id());
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3f(u.zenith, s.zenith.r, s.zenith.g, s.zenith.b);
    glUniform3f(u.horizon, s.horizon.r, s.horizon.g, s.horizon.b);
    glUniform3f(u.ground, s.ground.r, s.ground.g, s.ground.b);
    glUniform4f(u.disc, disc.x, disc.y, disc.z, discTan);
    glUniform3f(u.discColor, s.discColor.r, s.discColor.g, s.discColor.b);
    glUniform4f(u.params, std::max(s.gradientExponent, 0.01f), std::max(s.glow, 0.0f), std::max(s.glowExponent, 1.0f), stars);
    glUniform4f(u.fog, fog.r, fog.g, fog.b, fogOn_ ? Clamp01(s.horizonFog) : 0.0f);
    // Star size follows the viewport's height: 1 at 720 pixels, 2 at 1440.
    glUniform1f(u.pointScale, float(viewportHeight_) / 720.0f);
  };
  // The sky switches programs itself. Forgetting both here makes the next mesh or effect call
  // glUseProgram again.
  meshProgram_ = nullptr;
  effectProgram_ = nullptr;
  // The depth buffer was cleared to 1, the same value the far plane gives, so GL_LESS would reject
  // the sky everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  setUniforms(d_.skyDome);
  glBindVertexArray(d_.domeVao);
  glDrawElements(GL_TRIANGLES, d_.domeIndexCount, GL_UNSIGNED_SHORT, nullptr);
  ++stats_.drawCalls;
  glEnable(GL_BLEND);
  if (stars > 0) {
    // Adds the stars' colour to the dome and leaves the target's alpha as it was.
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    setUniforms(d_.skyStars);
    glBindVertexArray(d_.starVao);
    glDrawArrays(GL_POINTS, 0, d_.starCount);
    ++stats_.drawCalls;
  }
  if (discTan > 0) {
    SetBlend(BlendMode::Alpha);
    setUniforms(d_.skyDisc);
    glBindVertexArray(d_.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
  }
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
}

void CameraPass::DrawTransparent() {
  if (d_.transparent.empty()) return;
  // The depth test stays on from the opaque pass, so solid things still hide these items, but
  // without depth writes they do not cut holes in each other.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  for (const TransparentEntry& t : d_.transparent) {
    if (t.isMesh) {
      const MeshItem& it = d_.items[t.item];
      if (!UseMeshMaterial(*it.material, t.lights)) continue;
      SetBlend(it.material->blend);
      if (t.part >= 0) DrawParts(*t.mesh, t.first, t.count, 1);
      else DrawInstances(*t.mesh, t.first, 1);
      continue;
    }
    if (t.count == 0) continue;
    const EffectItem& e = d_.effects[t.item];
    const Material& m = *e.material;
    Variant<EffectUniforms>* v = d_.EffectVariant(m.receivesFog ? fogMode_ : 0);
    if (!v) continue;
    const EffectUniforms& u = v->u;
    // The vertex array needs binding only on a switch: a mesh drawn in between clears
    // effectProgram_ in UseMeshMaterial, which brings the next effect through here again.
    if (v != effectProgram_) {
      glUseProgram(v->program->Id());
      effectProgram_ = v;
      meshProgram_ = nullptr;
      glBindVertexArray(d_.effectVao);
    }
    if (v->cameraStamp != serial_) {
      v->cameraStamp = serial_;
      glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj_[0][0]);
      glUniform3fv(u.cameraPos, 1, &eye_[0]);
      glUniform4fv(u.fogParams, 1, &lb_.fogParams[0]);
    }
    // Additive effects fade to black in fog instead of turning grey.
    const Vec3 fogColor = m.blend == BlendMode::Additive ? Vec3(0) : lb_.fogColor;
    // Sent for each effect, not once per camera, because it depends on the item's blend mode.
    glUniform3fv(u.fogColor, 1, &fogColor[0]);
    glUniform4f(u.texST, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform3f(u.emissive, m.emissive.r, m.emissive.g, m.emissive.b);
    const Vec3 light = m.lit ? lb_.effectLight : Vec3(1);
    glUniform3fv(u.light, 1, &light[0]);
    BindTexture(0, m.texture.get());
    // Stays off until UseMeshMaterial sets culling again for the next mesh.
    glDisable(GL_CULL_FACE);
    if (m.Transparent()) {
      glEnable(GL_BLEND);
      SetBlend(m.blend);
    } else {
      glDisable(GL_BLEND);
    }
    glDrawArrays(e.line ? GL_TRIANGLE_STRIP : GL_TRIANGLES, GLint(t.first), GLsizei(t.count));
    ++stats_.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace

// An inactive camera returns before its values are checked, so it causes no warning. The repaired
// copy is a local that lives until Run is done, as CameraPass keeps a reference to it.
void Renderer::RenderCamera(const Camera& input) {
  if (!input.active) return;
  std::string problem;
  const Camera cam = SanitizeCamera(input, &problem);
  if (!problem.empty()) impl_->WarnOnce(Cat("camera values out of range: ", problem));
  CameraPass(*impl_, environment_, stats_, *white_, cam).Run();
}

}  // namespace ks
