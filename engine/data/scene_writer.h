// Writing objects back to the scene file format (for tools, the editor-less workflow and the
// round-trip test). What is written reads back to the same tree: names, tags, active flags,
// transforms, components with every field that differs from the class's default, children.
// A prefab instance is written expanded (its "prefab" origin is not kept); references are
// written as paths that stay unambiguous when names repeat.
// Depends on engine/core and nlohmann-json; only reads the objects it is given.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ks {

class Object;

// One object entry with its subtree, as pretty-printed JSON. References are paths from the
// object's scene roots (the world's roots for a live object).
std::string WriteObjectJson(const Object& obj);
// A whole scene file: {"scene": name, "objects": [...]}.
std::string WriteSceneJson(std::string_view sceneName, const std::vector<Object*>& roots);
// A prefab file: {"prefab": {...}}; references are paths from the prefab root.
std::string WritePrefabJson(const Object& root);

// The entry as a JSON value, with references written relative to `roots`.
nlohmann::ordered_json ObjectToJson(const Object& obj, const std::vector<Object*>& roots);

}  // namespace ks
