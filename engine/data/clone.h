// Deep copy of an object tree into another detached tree (no world, no callbacks), with
// references inside the copied tree pointing at the copies. Readers use it to place a
// prefab's copy inside a scene or prefab template.
// Depends on engine/core only; never touches a world.
#pragma once
#include <memory>

namespace ks {

class Object;

std::unique_ptr<Object> CloneDetached(const Object& original);

}  // namespace ks
