#include "tests/game/support/physics_parts.h"

namespace ks::test {

Object* Box(Engine& engine, const std::string& name, const Vec3& position, const Vec3& size, bool trigger, Object* parent) {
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

Rigidbody* Kinematic(Object* o) {
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  rb->SetUseGravity(false);
  return rb;
}

Object* Ground(Engine& engine, float width) {
  Object* ground = engine.CreateObject("Terrain");
  ground->SetTag("Terrain");
  ground->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({width, 1, 2000});
  return ground;
}

}  // namespace ks::test
