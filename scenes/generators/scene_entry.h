// Running a scene file's generator entry on its own, outside a scene read: the navigation
// baker and the tests build the city of scenes/Level0.scene.json this way, so they need no
// other class of that scene registered.
// Part of scenes/generators; depends on engine/core, engine/data and nlohmann-json.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace ks {
class Object;
}

namespace ks::gen {

// The first root entry of the scene file whose "generate" is `generator`. False with
// `error` naming the file when it cannot be read or holds no such entry.
bool FindGeneratorEntry(const std::filesystem::path& sceneFile, const std::string& generator, nlohmann::json& entry,
                        std::string& error);

// The entry's object with its generated content, detached from any world, placed where
// the entry says (position and rotation). Runs the registered generator.
std::unique_ptr<Object> GenerateEntry(const nlohmann::json& entry, std::string& error);

}  // namespace ks::gen
