#include "engine/render/components/static_batches.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace ks {

namespace {

// Waits longer after each time a renderer left a batch, so that one that stops and goes
// (a bus at its stops) is not baked over and over.
int Needed(int steadyFrames, int leftBatches) { return steadyFrames << std::min(leftBatches, 5); }

// Appends `src` moved by `world` to `out` and returns its part. Normals are turned as the
// mesh vertex shader turns them (the model matrix over the squared scale, left unnormalised),
// so that a batched surface interpolates and shades exactly as the instanced one did.
MeshPart Bake(const MeshData& src, const Mat4& world, MeshData& out) {
  const glm::mat3 m3(world);
  const Vec3 invScale2 = 1.0f / Vec3(glm::dot(m3[0], m3[0]), glm::dot(m3[1], m3[1]), glm::dot(m3[2], m3[2]));
  const auto base = std::uint32_t(out.vertices.size());
  Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Vertex& v : src.vertices) {
    Vertex w;
    w.position = Vec3(world * Vec4(v.position, 1));
    w.normal = m3 * (v.normal * invScale2);
    w.uv = v.uv;
    lo = glm::min(lo, w.position);
    hi = glm::max(hi, w.position);
    out.vertices.push_back(w);
  }
  MeshPart part;
  part.firstIndex = std::uint32_t(out.indices.size());
  part.indexCount = std::uint32_t(src.indices.size());
  for (std::uint32_t i : src.indices) out.indices.push_back(base + i);
  part.center = (lo + hi) * 0.5f;
  float r2 = 0;
  for (std::size_t i = base; i < out.vertices.size(); ++i) {
    const Vec3 d = out.vertices[i].position - part.center;
    r2 = std::max(r2, glm::dot(d, d));
  }
  part.radius = std::sqrt(r2);
  return part;
}

}  // namespace

void StaticBatches::Configure(bool enabled, int steadyFrames) {
  enabled_ = enabled;
  steadyFrames_ = std::max(steadyFrames, 1);
  if (!enabled_) pending_.clear();
}

bool StaticBatches::Draw(Renderer& r, MeshRenderer& m, const std::shared_ptr<MaterialAsset>& asset, const Material& material,
                         const Mat4& world, std::uint32_t layers, std::uint64_t generation) {
  MeshRenderer::DrawState& s = m.drawState_;
  const bool same = s.meshSerial == m.meshCache_.serial && s.material.get() == asset.get() && s.layers == layers &&
                    s.matrix == world;
  if (!same) {
    if (s.batch) {
      s.batch.reset();
      ++s.leftBatches;
    }
    s.meshSerial = m.meshCache_.serial;
    if (s.material != asset) s.material = asset;
    s.layers = layers;
    s.matrix = world;
    s.steadyFrames = 0;
    return false;
  }
  if (s.batch) {
    if (enabled_ && s.batch->generation == generation) {
      r.SubmitPart(*s.batch->mesh, s.part, material, layers);
      ++partsDrawn_;
      return true;
    }
    s.batch.reset();
    s.steadyFrames = 0;
    return false;
  }
  if (enabled_) {
    const int need = Needed(steadyFrames_, s.leftBatches);
    if (s.steadyFrames < need && ++s.steadyFrames == need) pending_.push_back(&m);
  }
  return false;
}

StaticBatches::ShapeView StaticBatches::CpuMesh(const MeshRenderer& m) {
  if (m.mesh) return {&m.mesh->data, nullptr};
  const BuiltInShape* shape = FindBuiltInShape(m.primitive);
  if (!shape) return {};
  return {&shape->data, &shape->details};
}

void StaticBatches::BakePending(Renderer& r, std::uint64_t generation) {
  if (pending_.empty()) return;
  MeshData data;
  data.name = "static batch";
  std::vector<MeshPart> parts;
  std::vector<std::pair<MeshRenderer*, std::uint32_t>> members;  // and the first of its parts
  for (MeshRenderer* m : pending_) {
    const MeshRenderer::DrawState& s = m->drawState_;
    if (s.batch || !s.material || s.material->material.Transparent()) continue;
    // Mirroring would turn the baked triangles' winding; a flat matrix has nothing to draw.
    if (!(glm::determinant(glm::mat3(s.matrix)) > 0)) continue;
    const ShapeView src = CpuMesh(*m);
    if (!src.data || src.data->indices.empty()) continue;
    members.push_back({m, std::uint32_t(parts.size())});
    parts.push_back(Bake(*src.data, s.matrix, data));
    if (src.details) for (const PrimitiveDetail& d : *src.details) {
      parts.back().coarser = std::int32_t(parts.size());
      parts.back().coarserBelow = d.belowPixels;
      MeshPart coarser = Bake(d.data, s.matrix, data);
      // Chosen by the finer part's size, so the same sphere decides the whole chain.
      coarser.center = parts.back().center;
      coarser.radius = parts.back().radius;
      parts.push_back(coarser);
    }
  }
  pending_.clear();
  if (members.size() < 2) {
    // One item draws as well on its own; it tries again with those that stand still by then.
    for (const auto& member : members) member.first->drawState_.steadyFrames = 0;
    return;
  }
  std::string error;
  std::shared_ptr<Mesh> mesh = r.CreateBatchMesh(data, std::move(parts), error);
  if (!mesh) {
    if (!warned_) Log::Warning("static batch of ", members.size(), " renderers: ", error, "; they are drawn one by one");
    warned_ = true;
    return;
  }
  auto batch = std::make_shared<StaticBatch>(StaticBatch{std::move(mesh), generation});
  for (const auto& [m, part] : members) {
    m->drawState_.batch = batch;
    m->drawState_.part = part;
  }
  ++batchesMade_;
}

}  // namespace ks
