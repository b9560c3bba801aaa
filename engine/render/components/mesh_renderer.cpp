/*
 * Decides which material a renderer draws with and when it joins or leaves the RenderSystem.
 * RenderComponent runs the joining and leaving, and MeshRenderer's Enlist hands itself over under
 * its own type.
 */
#include "engine/render/components/mesh_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/components/render_system.h"

namespace ks {

MaterialAsset* RenderComponent::material() {
  if (hasOwnMaterial()) return own_.get();
  if (sharedMaterial) {
    own_ = sharedMaterial->Clone(sharedMaterial->name() + " (Instance)");
  } else {
    // Without a material the renderer gets a plain one of its own, which also becomes its
    // shared one, so that the next call finds the same copy.
    own_ = std::make_shared<MaterialAsset>(Material("Default (Instance)"));
    own_->SetName("Default (Instance)");
    sharedMaterial = own_;
  }
  // hasOwnMaterial() compares this with sharedMaterial, so assigning another shared material
  // directly is enough to put the copy out of use.
  ownFrom_ = sharedMaterial.get();
  return own_.get();
}

void RenderComponent::SetSharedMaterial(std::shared_ptr<MaterialAsset> m) {
  sharedMaterial = std::move(m);
  own_.reset();
  ownFrom_ = nullptr;
}

std::uint32_t RenderComponent::layerMask() const {
  // Shifting a 32-bit value by a negative count or by 32 or more is undefined, so such layers give
  // 0, a mask with no bit set; layer 3 gives 8.
  if (layer < 0 || layer > 31) return 0;
  return 1u << unsigned(layer);
}

void RenderComponent::OnEnable() {
  if (layer < 0 || layer > 31) Log::Warning(object().Path(), ": ", GetClass().name, ".layer ", layer, " is outside 0..31; it is not drawn");
  if (RenderSystem* rs = engine().module<RenderSystem>()) {
    Enlist(*rs, true);
    enlisted_ = rs;
  }
}

void RenderComponent::OnDisable() { Leave(); }

void RenderComponent::Leave() {
  if (enlisted_) Enlist(*enlisted_, false);
  // Makes a second call do nothing, as when the destructor follows OnDisable.
  enlisted_ = nullptr;
}

MeshRenderer::~MeshRenderer() { Leave(); }

void RenderComponent::Reflect(ClassBuilder<RenderComponent>& c) {
  c.Field("sharedMaterial", &RenderComponent::sharedMaterial).Field("layer", &RenderComponent::layer);
}
KS_DEFINE_COMPONENT_AS(RenderComponent, "Renderer", nullptr)

void MeshRenderer::OnEnable() {
  // The warning does not stop the renderer from enlisting. With a mesh set, the primitive's name
  // is not checked.
  if (!mesh && !IsPrimitiveName(primitive))
    Log::Warning(object().Path(), ": MeshRenderer.primitive '", primitive,
                 "' is not a built-in shape (Cube, Sphere, Cylinder, Capsule, Plane, Quad, Wedge) and no mesh is set; nothing is drawn");
  RenderComponent::OnEnable();
}

void MeshRenderer::Enlist(RenderSystem& system, bool on) { system.Enlist(this, on); }

void MeshRenderer::Reflect(ClassBuilder<MeshRenderer>& c) {
  c.Field("mesh", &MeshRenderer::mesh).Field("primitive", &MeshRenderer::primitive);
}
KS_DEFINE_COMPONENT(MeshRenderer)

}  // namespace ks
