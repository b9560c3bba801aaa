#include "tests/game/support/vehicle_fakes.h"

namespace ks::fake {

void Bus_Control::Reflect(ClassBuilder<Bus_Control>& c) {
  c.Field("fuel", &Bus_Control::fuel)
      .Field("MaxFuel", &Bus_Control::MaxFuel)
      .Field("Health", &Bus_Control::Health)
      .Field("mobilecontrol", &Bus_Control::mobilecontrol)
      .Field("SolidBrake", &Bus_Control::SolidBrake)
      .Field("controls", &Bus_Control::controls)
      .Field("bus", &Bus_Control::bus)
      .Field("EngineControl", &Bus_Control::EngineControl)
      .Field("Reversemode", &Bus_Control::Reversemode)
      .Field("Drivemode", &Bus_Control::Drivemode)
      .Field("racePressed", &Bus_Control::racePressed)
      .Field("Speed", &Bus_Control::Speed);
}
KS_DEFINE_COMPONENT(Bus_Control)

void EngineScript::Reflect(ClassBuilder<EngineScript>& c) { c.Field("currentSpeed", &EngineScript::currentSpeed); }
KS_DEFINE_COMPONENT(EngineScript)

void VehicleInput::Reflect(ClassBuilder<VehicleInput>& c) { c.Field("handbrake", &VehicleInput::handbrake); }
KS_DEFINE_COMPONENT(VehicleInput)

void VehicleEngineAudio::Reflect(ClassBuilder<VehicleEngineAudio>&) {}
KS_DEFINE_COMPONENT(VehicleEngineAudio)

void RegisterVehicleFakes() {
  Bus_Control::StaticClass();
  EngineScript::StaticClass();
  VehicleInput::StaticClass();
  VehicleEngineAudio::StaticClass();
}

}  // namespace ks::fake
