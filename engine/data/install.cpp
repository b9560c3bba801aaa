/*
 * Maps scene and prefab names onto files under a data root and hooks the readers for them into an
 * engine. The callbacks check a name before building a path from it, then hand the file to the
 * matching reader. The build list comes from build.json if it exists, and a malformed list is
 * dropped as a whole in favour of the scenes found on disk.
 */
#include "engine/data/install.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/scene_reader.h"

namespace ks {

namespace {

constexpr std::string_view kSceneSuffix = ".scene.json";

std::vector<std::string> ScenesFound(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads do not throw on file system errors: a missing directory gives an
  // empty list, and an error midway ends the loop with the names gathered so far.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string f = it->path().filename().string();
    // The strict comparison skips a file called just \".scene.json\", whose name would be empty.
    if (f.size() > kSceneSuffix.size() && f.compare(f.size() - kSceneSuffix.size(), kSceneSuffix.size(), kSceneSuffix) == 0)
      names.push_back(f.substr(0, f.size() - kSceneSuffix.size()));
  }
  // Directory order is unspecified; sorting keeps the build indices the same from one machine to
  // another.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool IsSafeDataName(const std::string& name, std::string& error) {
  if (name.empty()) return error = "a name must not be empty", false;
  // Two dots are refused anywhere, so \"a..b\" fails as well as \"..\".
  if (name.find_first_of("/\\:") != std::string::npos || name == "." || name == ".." || name.find("..") != std::string::npos)
    return error = "name '" + name + "' must not contain a path", false;
  for (unsigned char ch : name)
    if (ch < 0x20 || ch == 0x7f) return error = "name '" + name + "' holds a control character", false;
  return true;
}

std::vector<std::string> ReadBuildList(const std::filesystem::path& dataRoot) {
  const std::filesystem::path dir = dataRoot / "scenes";
  const std::filesystem::path file = dir / "build.json";
  std::vector<std::string> found = ScenesFound(dir);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return found;

  std::ifstream in(file, std::ios::binary);
  // Without exceptions, a syntax error or an unreadable file yields a discarded value, which the
  // next check catches.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (doc.is_discarded() || !doc.is_array()) {
    Log::Error(file.generic_string(), ": expected a JSON array of scene names; using the scenes found instead");
    return found;
  }
  std::vector<std::string> list;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const auto& e = doc[i];
    std::string err;
    if (!e.is_string() || !IsSafeDataName(e.get<std::string>(), err)) {
      Log::Error(file.generic_string(), ": [", i, "]: expected a scene name", err.empty() ? "" : " (", err, err.empty() ? "" : ")",
                 "; using the scenes found instead");
      return found;
    }
    const std::string name = e.get<std::string>();
    // A repeated name would hold two build indices.
    if (std::find(list.begin(), list.end(), name) != list.end()) {
      Log::Error(file.generic_string(), ": [", i, "]: scene '", name, "' is listed twice; using the scenes found instead");
      return found;
    }
    // Kept in the list so that later build indices do not shift; loading it reports the problem.
    if (std::find(found.begin(), found.end(), name) == found.end())
      Log::Error(file.generic_string(), ": [", i, "]: scene '", name, "' has no file ", name, kSceneSuffix);
    list.push_back(name);
  }
  return list;
}

void InstallDataReaders(Engine& engine, std::filesystem::path dataRoot) {
  const std::filesystem::path scenes = dataRoot / "scenes";
  const std::filesystem::path prefabs = scenes / "prefabs";
  AssetStore& assets = engine.assets();

  // The paths are captured by value because they are locals here, but the store by reference, so
  // it must outlive the callbacks.
  engine.scenes().SetReader([scenes, &assets](const std::string& name, std::string& error) -> std::unique_ptr<SceneTemplate> {
    if (!IsSafeDataName(name, error)) return nullptr;
    return ReadSceneFile(scenes / (name + std::string(kSceneSuffix)), assets, error);
  });
  assets.RegisterLoader(Prefab::kAssetType, [prefabs, &assets](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    if (!IsSafeDataName(name, error)) return nullptr;
    return ReadPrefabFile(prefabs / (name + ".prefab.json"), assets, error);
  });
  engine.scenes().SetBuildList(ReadBuildList(dataRoot));
}

}  // namespace ks
