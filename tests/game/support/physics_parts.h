// Pieces with bodies and colliders for the fixture worlds: boxes, the flat ground the bus
// drives on, kinematic bodies.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/box_part.h"

namespace ks::test {

// A body that only moves where it is put.
Rigidbody* Kinematic(Object* o);
// "Terrain" (tagged so): a 1 m slab of `width` x 2000 m whose top is at y = 0.
Object* Ground(Engine& engine, float width);

}  // namespace ks::test
