// The city bus preset: the physical set-up of a 12 m, 2.5 m wide, 13,500 kg low-floor bus
// with four wheels (front axle steering, rear axle driving), a low centre of mass, and an
// engine that takes it from 0 to 50 km/h in about 11 s and on to about 80 km/h.
//
// BuildCityBus puts it on an object (a live one or a template):
//   components   Rigidbody (13,500 kg, centre of mass 0.9 m up), VehicleInput,
//                VehicleController, VehicleEngineAudio, VehicleDamage, TyreEffects,
//                RigidbodyPause
//   "Collider"   the body: a 2.5 × 2.6 × 12 m box from 0.45 m above the road
//   "WheelColliders" with "WheelFL", "WheelFR", "WheelRL", "WheelRR": 0.5 m wheels on a 6 m
//                wheelbase and 2.1 m track
// The object's origin sits on the road under the middle of the bus, +z ahead. Visual meshes
// are the scene's: put a wheel mesh under each wheel object and it spins and steers.
//
// The same set-up as data: engine/vehicle/presets/CityBus.prefab.json (a prefab with exactly
// these values; a test keeps the two equal).
#pragma once

namespace ks {

class Object;
class VehicleController;

// Null, with an error logged, when the object already has a Rigidbody or VehicleController.
VehicleController* BuildCityBus(Object& bus);

}  // namespace ks
