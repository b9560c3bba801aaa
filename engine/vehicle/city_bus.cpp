/*
 * Turns a bare object into a drivable bus by attaching components and child objects and filling in
 * their tuning values. The check for an existing body or controller comes before any change, so a
 * refused object is left as it was. The body box and the wheels go on child objects, while the
 * components that drive, sound, dent and pause the bus sit on the root beside its Rigidbody.
 */
#include "engine/vehicle/city_bus.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/rigidbody_pause.h"
#include "engine/vehicle/tyre_effects.h"
#include "engine/vehicle/vehicle_controller.h"
#include "engine/vehicle/vehicle_damage.h"
#include "engine/vehicle/vehicle_engine_audio.h"
#include "engine/vehicle/vehicle_input.h"
#include "engine/vehicle/vehicle_wheel.h"

namespace ks {

namespace {

Object* Child(Object& parent, const char* name, const Vec3& at) {
  // A parent with no engine, such as a template, takes ownership of the child directly.
  Object* o =
      parent.engine() ? parent.engine()->CreateObject(name, &parent) : parent.AddChild(std::make_unique<Object>(name));
  o->SetLocalPosition(at);
  return o;
}

}  // namespace

VehicleController* BuildCityBus(Object& bus) {
  // A second call on the same bus also ends here, since the first leaves both components on it.
  if (bus.GetComponent<Rigidbody>() || bus.GetComponent<VehicleController>()) {
    Log::Error("BuildCityBus: ", bus.Path(), " already has a Rigidbody or VehicleController; nothing added");
    return nullptr;
  }
  auto* rb = bus.AddComponent<Rigidbody>();
  rb->SetMass(13500);
  rb->SetDrag(0);
  rb->SetAngularDrag(0);
  // Low and central: the floor, chassis and batteries sit under the passengers.
  rb->SetCenterOfMass({0, 0.9f, 0});

  // Half of the 2.6 m height below 1.75 m puts the box's underside at 0.45 m, clear of the road.
  Object* body = Child(bus, "Collider", {0, 1.75f, 0});
  body->AddComponent<BoxCollider>()->SetSize({2.5f, 2.6f, 12});

  // Wheel centres as they sit under the bus's weight minus the spring's static compression
  // (33 kN on 240 kN/m, 0.14 m), so the loaded bus's origin rests on the road.
  Object* wheels = Child(bus, "WheelColliders", {0, 0, 0});
  struct Spot {
    const char* name;
    Vec3 at;
    bool front;
  };
  // Height 0.36 is the 0.5 m radius less the 0.14 m compression.
  const Spot spots[] = {{"WheelFL", {-1.05f, 0.36f, 3}, true},
                        {"WheelFR", {1.05f, 0.36f, 3}, true},
                        {"WheelRL", {-1.05f, 0.36f, -3}, false},
                        {"WheelRR", {1.05f, 0.36f, -3}, false}};
  for (const Spot& s : spots) {
    auto* w = Child(*wheels, s.name, s.at)->AddComponent<VehicleWheel>();
    w->radius = 0.5f;
    w->suspensionRestLength = 0.4f;
    w->suspensionTravel = 0.3f;
    // A change here or to the mass alters the static compression, so the wheel heights above must
    // change with it.
    w->suspensionStiffness = 240000;
    w->suspensionDamping = 14000;
    w->suspensionRebound = 22000;
    w->frictionSlip = 0.9f;
    w->rollInfluence = 0.3f;
    w->steer = s.front;
    w->drive = !s.front;
    w->brake = true;
  }

  bus.AddComponent<VehicleInput>();
  auto* vc = bus.AddComponent<VehicleController>();
  // About 150 kW: full force to 5 m/s, then falling as power over speed.
  vc->engineForceCurve = {{0, 30000}, {5, 30000}, {8, 19000}, {12, 12500}, {16, 9400}, {20, 7500}, {25, 6000}};
  vc->maxForwardSpeed = 22;
  vc->maxReverseSpeed = 4;
  vc->maxBrakeForce = 80000;
  vc->directionSwitchSpeed = 0.5f;
  vc->maxSteerAngle = 38;
  vc->highSpeedSteerAngle = 10;
  vc->steerFadeSpeed = 20;
  vc->steerSpeed = 60;
  vc->rollingResistance = 0.008f;
  vc->airDrag = 2.9f;
  vc->engineBraking = 3000;
  vc->idleRpm = 600;
  vc->maxRpm = 2300;
  // Must ascend. First gear shifts up above 0.92 × 4.5 = 4.14 m/s; at 22 m/s fifth gear turns at
  // 2300 × 22 / 24, about 2108 rpm.
  vc->gearSpeeds = {4.5f, 8, 13, 18, 24};

  auto* audio = bus.AddComponent<VehicleEngineAudio>();
  audio->idlePitch = 0.6f;
  audio->maxPitch = 1.6f;
  audio->idleVolume = 0.4f;

  auto* damage = bus.AddComponent<VehicleDamage>();
  damage->minImpactSpeed = 3;
  damage->dentPerSpeed = 0.015f;
  damage->maxDent = 0.3f;
  damage->dentRadius = 2.5f;

  bus.AddComponent<TyreEffects>()->markWidth = 0.3f;
  // With its body field left unset, it pauses the Rigidbody on this same object.
  bus.AddComponent<RigidbodyPause>();
  return vc;
}

}  // namespace ks
