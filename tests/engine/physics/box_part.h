// The box every physics fixture builds worlds from, shared by the engine's and the game's
// suites.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace ks::test {

// An object with a box collider of `size`; under `parent` at the local `position`, or a root
// at the world one.
inline Object* Box(Engine& engine, const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false,
                   Object* parent = nullptr) {
  Object* o = engine.CreateObject(name, parent);
  if (parent)
    o->SetLocalPosition(position);
  else
    o->SetPosition(position);
  auto* b = o->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetIsTrigger(trigger);
  return o;
}

}  // namespace ks::test
