/*
 * Builds physics pieces: a body that gravity and forces do not move, and a ground slab whose
 * centre at -0.5 and height of 1 put its top at 0.
 */
#include "tests/game/support/physics_parts.h"

namespace ks::test {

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
