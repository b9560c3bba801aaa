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
// A MeshRenderer that stands still may be drawn from one of the RenderSystem's static batches
// (static_batches.h); that changes nothing of how it behaves or looks.
// Depends on ks_core and the render assets; no GL.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/components/render_assets.h"

namespace ks {

class Mesh;
class RenderSystem;
class StaticBatches;
struct StaticBatch;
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
  const std::shared_ptr<MaterialAsset>& drawnMaterialRef() const { return hasOwnMaterial() ? own_ : sharedMaterial; }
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

private:
  friend class RenderSystem;
  friend class StaticBatches;
  // Kept by the RenderSystem from frame to frame (render_system.cpp, static_batches.cpp).
  struct MeshCache {  // the GPU mesh of `mesh` or `primitive`
    std::uint64_t generation = 0;  // the RenderSystem's renderer generation it was made under
    std::shared_ptr<MeshAsset> asset;  // held, so that its address names it
    std::string primitive;
    const Mesh* gpu = nullptr;
    std::uint32_t serial = 0;  // changes whenever `gpu` may name another mesh
  } meshCache_;
  struct DrawState {  // what was drawn last frame, and the batch it is baked into
    std::uint32_t meshSerial = 0;
    std::shared_ptr<MaterialAsset> material;  // held, so that its address names it
    std::uint32_t layers = 0;
    Mat4 matrix{0};
    int steadyFrames = 0;  // frames it has been drawn unchanged
    int leftBatches = 0;   // times it moved or changed while baked
    std::shared_ptr<StaticBatch> batch;
    std::uint32_t part = 0;
  } drawState_;
};

}  // namespace ks
