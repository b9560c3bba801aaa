// The recovery operations the workshop and the cash/SOS flow call on the bus: repair, refuel,
// the emergency animation, and putting a broken-down bus back on its wheels.
#include "engine/core/log.h"
#include "engine/vehicle/vehicle_damage.h"
#include "game/vehicle/bus_control.h"

namespace ks {

namespace {

constexpr float kSosLift = 3;          // metres, world up
constexpr float kSosGhostSeconds = 5;  // the body collider stays off this long
constexpr float kSosFuelShare = 0.4f;  // the least fuel a recovery leaves

}  // namespace

void Bus_Control::HealthRegain() {
  if (auto* damage = GetComponent<VehicleDamage>()) damage->Repair();
  Health = 100;
}

void Bus_Control::Fuel_Reset() { fuel = MaxFuel; }

void Bus_Control::SOS_AnimationRun() {
  const bool emptyTank = fuel <= 0;
  calls_.SetStatic("SceneHandler", emptyTank ? "FuelRefill" : "HealthRefill", Value(true));
  const std::shared_ptr<Prefab>& anim = emptyTank ? FuelAnim : HealthAnim;
  if (!anim) {
    Log::Error("Bus_Control: ", emptyTank ? "FuelAnim" : "HealthAnim", " is not set; no recovery animation");
    return;
  }
  engine().Instantiate(*anim);
}

void Bus_Control::SOS_Function() {
  Object& self = object();
  const Vec3 e = self.eulerAngles();
  self.SetPositionAndRotation(self.position() + Vec3(0, kSosLift, 0), EulerToQuat({e.x, e.y, 0}));

  if (auto* damage = GetComponent<VehicleDamage>()) damage->Repair();
  if (Object* body = self.Find("Collider")) body->SetActive(false);
  // A second recovery within the grace time gets the whole grace time again.
  CancelInvoke("StopInvinisble");
  Invoke("StopInvinisble", kSosGhostSeconds);

  if (Health <= 100) Health = 100;
  if (fuel <= kSosFuelShare * MaxFuel) fuel = kSosFuelShare * MaxFuel;

  if (!EngineControl) {
    Enginekey(false);
    CallCanvas("UpdateGraphics");
    // The HUD may declare the gear reset with or without the slider value; 0 is drive.
    Object* canvas = MainCanvas.get();
    const Component* hud = canvas ? canvas->GetComponent("CanvasControlls") : nullptr;
    calls_.CallOn(canvas, "CanvasControlls", "ResetDriveGears",
                  NameLink::TakesArgument(hud, "ResetDriveGears") ? Value(0) : Value());
  }
  calls_.SetStatic("SceneHandler", "FuelRefill", Value(false));
  calls_.SetStatic("SceneHandler", "HealthRefill", Value(false));
}

void Bus_Control::StopInvinisble() {
  if (Object* body = object().Find("Collider")) body->SetActive(true);
}

}  // namespace ks
