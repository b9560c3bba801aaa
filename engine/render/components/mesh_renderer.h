// Scene components that put surfaces on screen: the common base of everything drawn with a
// material (RenderComponent, registered as "Renderer"), and MeshRenderer, which draws a mesh
// asset or a built-in primitive at its object's transform.
//
// Materials follow the rule players of common engines expect:
// - `sharedMaterial` is the material asset itself; changing it (its colour, its texture
//   offset) changes every renderer that uses it;
// - material() gives this renderer its own copy, made on the first call from the shared one;
//   later changes through it show on this renderer only. Assigning another sharedMaterial
//   drops the copy (the next material() call copies the new one).
// A renderer is drawn while it is enabled on an active object and a RenderSystem runs (it
// enlists itself there); without one (headless runs) it keeps its state and draws nothing.
// Depends on ks_core and the render assets; no GL.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/components/render_assets.h"

namespace ks {

class RenderSystem;
template <class T> class RenderList;

class RenderComponent : public Component {
  KS_COMPONENT(RenderComponent, Component)

public:
  std::shared_ptr<MaterialAsset> sharedMaterial;  // null: the RenderSystem's plain white material
  int layer = 0;  // 0 to 31: cameras draw the layers in their culling mask

  // This renderer's own copy of its material (see above). Never null.
  MaterialAsset* material();
  // Makes `m` this renderer's material, as assigning sharedMaterial does.
  void SetSharedMaterial(std::shared_ptr<MaterialAsset> m);
  bool hasOwnMaterial() const { return own_ && ownFrom_ == sharedMaterial.get(); }
  // What is drawn now: the own copy when there is one, else the shared material (may be null).
  MaterialAsset* drawnMaterial() const { return hasOwnMaterial() ? own_.get() : sharedMaterial.get(); }
  std::uint32_t layerMask() const;

  void OnEnable() override;
  void OnDisable() override;

protected:
  virtual void Enlist(RenderSystem& system, bool on) = 0;
  // Leaves the RenderSystem; every derived class calls it from its destructor too, where
  // Enlist still reaches its own override.
  void Leave();

private:
  template <class T> friend class RenderList;
  friend class RenderSystem;
  std::shared_ptr<MaterialAsset> own_;
  const MaterialAsset* ownFrom_ = nullptr;  // the shared material own_ was copied from
  RenderSystem* enlisted_ = nullptr;
  int renderSlot_ = -1;
};

class MeshRenderer : public RenderComponent {
  KS_COMPONENT(MeshRenderer, RenderComponent)

public:
  std::shared_ptr<MeshAsset> mesh;  // when set, drawn instead of the primitive
  std::string primitive = "Cube";   // a built-in shape (IsPrimitiveName)

  void OnEnable() override;
  ~MeshRenderer() override;

protected:
  void Enlist(RenderSystem& system, bool on) override;
};

}  // namespace ks
