/*
 * Finds assets by type and name in a cache, falling back on the loader of that type. Assets passed
 * to Put share that cache, so Get returns them without needing a loader.
 */
#include "engine/core/asset.h"

#include "engine/core/object.h"

namespace ks {

Prefab::Prefab(std::unique_ptr<Object> root) : root_(std::move(root)) {}
Prefab::~Prefab() = default;

void AssetStore::RegisterLoader(const std::string& type, Loader loader) { loaders_[type] = std::move(loader); }

std::shared_ptr<Asset> AssetStore::Get(const std::string& type, const std::string& name, std::string* error) {
  auto key = std::make_pair(type, name);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  auto l = loaders_.find(type);
  if (l == loaders_.end()) {
    if (error) *error = "no " + type + " named '" + name + "'";
    return nullptr;
  }
  std::string err;
  std::shared_ptr<Asset> a = l->second(name, err);
  // Failures are not cached, so the next Get for this name runs the loader again.
  if (!a) {
    if (error) *error = err.empty() ? "no " + type + " named '" + name + "'" : err;
    return nullptr;
  }
  a->SetName(name);
  cache_[key] = a;
  return a;
}

void AssetStore::Put(std::shared_ptr<Asset> asset) {
  // Replaces an asset already stored under the same type and name.
  cache_[{asset->assetType(), asset->name()}] = std::move(asset);
}

}  // namespace ks
