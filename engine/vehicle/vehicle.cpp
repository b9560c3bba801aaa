/*
 * Touches the static class object of each vehicle component, which makes it available for lookup
 * by name.
 */
#include "engine/vehicle/vehicle.h"

namespace ks {

void RegisterVehicleClasses() {
  VehicleInput::StaticClass();
  VehicleWheel::StaticClass();
  VehicleController::StaticClass();
  VehicleDamage::StaticClass();
  VehicleEngineAudio::StaticClass();
  TyreEffects::StaticClass();
  RigidbodyPause::StaticClass();
}

}  // namespace ks
