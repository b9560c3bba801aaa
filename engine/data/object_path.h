// Scene paths for references in data files: "/Root/Child/#2". A segment is an object's name,
// or "#N" for its N-th child (0-based) when names repeat. Resolving works on detached
// template trees as well as on the world's roots and refuses a name that matches more than
// one sibling, so a file never silently binds to the wrong object.
// Depends on engine/core's Object only.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ks {

class Object;

// The object at `path` among `roots` (the scene's roots, or a prefab's single root). Null
// with `error` set when the path is malformed, names nothing or names more than one object.
Object* ResolveObjectPath(std::string_view path, const std::vector<Object*>& roots, std::string& error);

// A path that ResolveObjectPath finds `obj` by: names where they are unique among siblings
// and valid as a segment, "#N" otherwise. `roots` are the siblings of obj's root.
std::string UnambiguousPath(const Object& obj, const std::vector<Object*>& roots);

// A name a data file may give an object: not empty, no '/', not starting with '#'.
bool IsValidObjectName(std::string_view name, std::string& error);

}  // namespace ks
