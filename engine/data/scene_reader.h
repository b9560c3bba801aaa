// Reading scenes (scenes/<Name>.scene.json) and prefabs (scenes/prefabs/<Name>.prefab.json)
// into detached template trees, through the components' reflection declarations. The format
// is described in scenes/README.md.
//
// Reading is all or nothing: the whole tree is built detached (objects in no world), every
// reference is resolved in a second pass, and a template is returned only when everything
// succeeded. Otherwise the result is null and `error` names the file, the object path and the
// field: "Level0.scene.json: /PlayerBus: Bus_Control.Fuel: expected a number, got a string".
// Depends on engine/core and nlohmann-json; never touches a world.
#pragma once
#include "engine/core/file.h"
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/core/scene.h"

namespace ks {

// Prefab entries ("prefab": "BusStop") and asset fields are looked up in `assets`.
std::unique_ptr<SceneTemplate> ReadSceneText(std::string_view text, std::string_view fileNameForErrors, AssetStore& assets,
                                             std::string& error);
// Also checks that the file's "scene" matches its file name.
std::unique_ptr<SceneTemplate> ReadSceneFile(const std::filesystem::path& file, AssetStore& assets, std::string& error);

// `prefabName` is the name the prefab is known by in the asset store; a prefab that
// includes itself, directly or through others, is an error.
std::shared_ptr<Prefab> ReadPrefabText(std::string_view text, std::string_view fileNameForErrors, const std::string& prefabName,
                                       AssetStore& assets, std::string& error);
// The prefab's name is its file name without ".prefab.json".
std::shared_ptr<Prefab> ReadPrefabFile(const std::filesystem::path& file, AssetStore& assets, std::string& error);

// Limits that keep a hostile or broken file from exhausting the stack or the memory.
inline constexpr int kMaxObjectDepth = 64;
inline constexpr std::size_t kMaxObjectsPerFile = 200000;

}  // namespace ks
