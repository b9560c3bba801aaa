// engine/vehicle: the wheeled-vehicle kit on Bullet's raycast vehicle.
//
// What it does: an input component the game writes every fixed step (VehicleInput); a
// controller that makes the object's Rigidbody a vehicle with suspension (ending in a bump stop
// that carries the load when a spring is fully compressed), tyres, steering,
// drive and brakes from wheel objects below it (VehicleController, VehicleWheel); a wheel ray
// caster that stands on solid ground only, never on triggers or the vehicle itself
// (VehicleRaycaster); body damage with repair (VehicleDamage); engine audio following the
// engine's speed (VehicleEngineAudio); skid marks and tyre smoke as data for the renderer
// (TyreEffects); freezing and releasing the body (RigidbodyPause); and the city bus preset
// (city_bus.h). Each component can be switched off on its own, as the plane mode does.
//
// Depends on engine/core, engine/physics (the Bullet world and bodies through
// bullet_access.h) and engine/audio (AudioSource). It never changes the Bullet world during a
// step (the vehicle is added and removed in fixed updates and enable/disable), never calls
// game code from inside Bullet, and never touches a body its Rigidbody no longer owns.
#pragma once
#include "engine/vehicle/city_bus.h"
#include "engine/vehicle/rigidbody_pause.h"
#include "engine/vehicle/tyre_effects.h"
#include "engine/vehicle/vehicle_controller.h"
#include "engine/vehicle/vehicle_damage.h"
#include "engine/vehicle/vehicle_engine_audio.h"
#include "engine/vehicle/vehicle_input.h"
#include "engine/vehicle/vehicle_raycaster.h"
#include "engine/vehicle/vehicle_wheel.h"

namespace ks {

// Makes every kit component class known by name (scene reading looks classes up).
void RegisterVehicleClasses();

}  // namespace ks
