// Everything a component needs from engine/physics: bodies, colliders, collision data, ray
// casts and the world module (see physics_world.h for what the module does and the order of
// a physics step, collider.h for the contact rules).
#pragma once
#include "engine/physics/collider.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast.h"
#include "engine/physics/rigidbody.h"
