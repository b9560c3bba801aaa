/*
 * Registers the loader that turns a NavMesh asset name into a loaded mesh; the name is checked
 * before it is joined into a path, and a null mesh is never wrapped in an asset.
 */
#include "engine/nav/nav_asset.h"

#include "engine/core/engine.h"
#include "engine/data/install.h"

namespace ks {

void InstallNavLoaders(Engine& engine, const std::filesystem::path& dataRoot) {
  const std::filesystem::path dir = dataRoot / "assets" / "nav";
  engine.assets().RegisterLoader(NavMeshAsset::kAssetType, [dir](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    if (!IsSafeDataName(name, error)) {
      error = "NavMesh asset: " + error;
      return nullptr;
    }
    std::shared_ptr<const NavMesh> mesh = NavMesh::Load(dir / (name + ".navmesh"), &error);
    if (!mesh) return nullptr;
    return std::make_shared<NavMeshAsset>(std::move(mesh));
  });
}

}  // namespace ks
