// Shared helpers for the data module's tests.
#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/core/asset.h"
#include "engine/data/scene_reader.h"
#include "tests/engine/data/fixture_components.h"

namespace ks::fixture {

inline std::filesystem::path FixtureDataRoot() { return std::filesystem::path(KS_SOURCE_DIR) / "tests/engine/data/data"; }

// A fresh directory under the system's temporary folder, removed at the end of the test.
class TempDir {
public:
  TempDir() {
    static std::atomic<int> n{0};
    path_ = std::filesystem::temp_directory_path() /
            ("ks_data_test_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_ / "scenes" / "prefabs");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& relative, const std::string& text) const {
    std::ofstream(path_ / relative, std::ios::binary) << text;
  }

private:
  std::filesystem::path path_;
};

// An asset store whose prefabs come from texts held in memory.
struct MemoryPrefabs {
  std::map<std::string, std::string> texts;
  void Install(AssetStore& store) {
    store.RegisterLoader(Prefab::kAssetType, [this, &store](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
      auto it = texts.find(name);
      if (it == texts.end()) {
        error = "no prefab file " + name + ".prefab.json";
        return nullptr;
      }
      return ReadPrefabText(it->second, name + ".prefab.json", name, store, error);
    });
    store.RegisterLoader(FxClip::kAssetType, FxClipLoader());
  }
};

}  // namespace ks::fixture
