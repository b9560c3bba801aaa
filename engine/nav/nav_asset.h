// The "NavMesh" asset: a baked navigation mesh file, assets/nav/<name>.navmesh (written by
// tools/navbake), that a NavMeshSurface names in a scene. Part of engine/nav; depends on
// engine/core's asset store and engine/data's name check.
#pragma once
#include <filesystem>
#include <memory>

#include "engine/core/asset.h"
#include "engine/nav/nav_mesh.h"

namespace ks {

class Engine;

class NavMeshAsset final : public Asset {
public:
  static constexpr const char* kAssetType = "NavMesh";
  const char* assetType() const override { return kAssetType; }

  explicit NavMeshAsset(std::shared_ptr<const NavMesh> mesh) : mesh_(std::move(mesh)) {}
  // Never null.
  const std::shared_ptr<const NavMesh>& mesh() const { return mesh_; }

private:
  std::shared_ptr<const NavMesh> mesh_;
};

// Registers the "NavMesh" loader: <dataRoot>/assets/nav/<name>.navmesh. A name that is not a
// plain file name, or a missing or damaged file, fails the load with an error naming it.
void InstallNavLoaders(Engine& engine, const std::filesystem::path& dataRoot);

}  // namespace ks
