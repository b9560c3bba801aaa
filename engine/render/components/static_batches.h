// Static batching of still scenery, for the RenderSystem.
//
// A MeshRenderer whose mesh, material, layer and world matrix stay the same for a while
// (steadyFrames frames, twice as long after each time it moved while baked) is baked with
// the others that became steady in the same frame into one batch mesh: its vertices go to
// world space once, and from then on it is submitted as a part of that batch. The renderer
// culls, lights and sorts each part as an item of its own, and draws all parts in view of one
// batch and one material with a single call, where each item used to cost the software
// rasterizer a pass of its own through the vertex pipeline.
//
// What is drawn never lags behind the scene: every frame each baked renderer is compared with
// what was baked, and the moment its matrix, mesh, material or layer differ it is drawn on
// its own again (and its part no longer). A renderer that is disabled or on an inactive
// object is not submitted, so neither is its part; enabled again unchanged, it is drawn from
// the batch again. A batch is freed with the last renderer that holds it; one made for
// another renderer (RenderSystem::AttachRenderer) is let go and the renderers bake anew.
// Mirrored and flattened matrices, and transparent materials, are left to the instanced path.
//
// Depends on ks_render and the MeshRenderer component; no GL of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/components/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace ks {

struct StaticBatch {
  std::shared_ptr<Mesh> mesh;
  std::uint64_t generation = 0;  // of the RenderSystem's renderer it was made for
};

class StaticBatches {
public:
  static constexpr int kDefaultSteadyFrames = 30;

  // Off: every renderer is drawn on its own, and batches already made are let go as their
  // renderers are next drawn. steadyFrames below 1 counts as 1.
  void Configure(bool enabled, int steadyFrames);
  bool enabled() const { return enabled_; }
  int steadyFrames() const { return steadyFrames_; }

  // Draws `m` this frame as a part of its batch and returns true, or returns false when the
  // caller is to submit it on its own; notes how long it has stood still either way.
  bool Draw(Renderer& r, MeshRenderer& m, const std::shared_ptr<MaterialAsset>& asset, const Material& material,
            const Mat4& world, std::uint32_t layers, std::uint64_t generation);
  // After every renderer of the frame: bakes those that became steady into a new batch.
  void BakePending(Renderer& r, std::uint64_t generation);
  // Forgets renderers waiting to be baked (they may go away with the scene).
  void DropPending() { pending_.clear(); }

  int partsDrawn() const { return partsDrawn_; }  // this frame, so far
  void StartFrame() { partsDrawn_ = 0; }
  int batchesMade() const { return batchesMade_; }

private:
  struct ShapeView {
    const MeshData* data = nullptr;  // null: nothing to bake
    const std::vector<PrimitiveDetail>* details = nullptr;  // baked with it as its parts' stand-ins
  };
  // The CPU copy of what `m` draws.
  ShapeView CpuMesh(const MeshRenderer& m);

  bool enabled_ = true;
  int steadyFrames_ = kDefaultSteadyFrames;
  std::vector<MeshRenderer*> pending_;
  int partsDrawn_ = 0;
  int batchesMade_ = 0;
  bool warned_ = false;
};

}  // namespace ks
