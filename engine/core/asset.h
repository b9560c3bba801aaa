// Named assets (prefabs, materials, meshes, sprites, clips, ...) with loaders by type.
// Each engine has one asset store; a loader is registered per asset type by the module that
// owns the type. Assets are shared and stay loaded while referenced.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ks {

class Object;

class Asset {
public:
  virtual ~Asset() = default;
  virtual const char* assetType() const = 0;
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

private:
  std::string name_;
};

// An object tree that is copied into the world by Engine::Instantiate.
class Prefab final : public Asset {
public:
  static constexpr const char* kAssetType = "Prefab";
  const char* assetType() const override { return kAssetType; }
  explicit Prefab(std::unique_ptr<Object> root);
  ~Prefab() override;
  const Object& root() const { return *root_; }
  Object& root() { return *root_; }

private:
  std::unique_ptr<Object> root_;
};

class AssetStore {
public:
  using Loader = std::function<std::shared_ptr<Asset>(const std::string& name, std::string& error)>;
  void RegisterLoader(const std::string& type, Loader loader);
  // Cached; loads on first use. Null with `error` set when it cannot be had.
  std::shared_ptr<Asset> Get(const std::string& type, const std::string& name, std::string* error = nullptr);
  template <class T> std::shared_ptr<T> Get(const std::string& name, std::string* error = nullptr) {
    return std::static_pointer_cast<T>(Get(T::kAssetType, name, error));
  }
  // Adds an asset made in code (procedural meshes, generated sprites).
  void Put(std::shared_ptr<Asset> asset);
  void Clear() { cache_.clear(); }

private:
  std::map<std::string, Loader> loaders_;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> cache_;
};

}  // namespace ks
