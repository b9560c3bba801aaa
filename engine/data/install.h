// Plugs the data readers into an engine: scenes by name from <dataRoot>/scenes/<name>.scene.json,
// the "Prefab" asset type from <dataRoot>/scenes/prefabs/<name>.prefab.json, and the build
// list from <dataRoot>/scenes/build.json (a JSON array of scene names; without that file, the
// scenes found, in name order).
// Depends on engine/core and the readers of this module.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ks {

class Engine;

void InstallDataReaders(Engine& engine, std::filesystem::path dataRoot);

// The build list that InstallDataReaders sets; problems with build.json are logged.
std::vector<std::string> ReadBuildList(const std::filesystem::path& dataRoot);

// A scene or prefab name that maps onto one file name: not empty, no path separators, no
// "..", no control characters.
bool IsSafeDataName(const std::string& name, std::string& error);

}  // namespace ks
