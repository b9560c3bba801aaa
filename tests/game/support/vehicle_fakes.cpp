#include "tests/game/support/vehicle_fakes.h"

namespace ks::fake {

// The counters and fillTimes are left out, so only code that knows this type can read them.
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
      .Field("Parked", &Bus_Control::Parked)
      .Field("Speed", &Bus_Control::Speed)
      .Op("Fuel_Reset", &Bus_Control::Fuel_Reset)
      .Op("HealthRegain", &Bus_Control::HealthRegain)
      .Op("SOS_Function", &Bus_Control::SOS_Function);
}
KS_DEFINE_COMPONENT(Bus_Control)

void Bus_Control::Fuel_Reset() {
  ++resets;
  // MaxFuel starts at 0 and has to be set first for this to fill anything; the call is counted and
  // timed either way.
  fuel = MaxFuel;
  fillTimes.push_back(engine().time().time());
}

void Bus_Control::HealthRegain() {
  ++regains;
  // Health is set, not raised to a minimum: the initial 200 comes down to 100.
  Health = 100;
}

void EngineScript::Reflect(ClassBuilder<EngineScript>& c) {
  c.Field("currentSpeed", &EngineScript::currentSpeed)
      .Field("isLeft", &EngineScript::isLeft)
      .Field("isRight", &EngineScript::isRight)
      .Field("racePressed", &EngineScript::racePressed)
      .Field("reversePressed", &EngineScript::reversePressed)
      .Field("maxSpeed", &EngineScript::maxSpeed);
}
KS_DEFINE_COMPONENT(EngineScript)

void VehicleInput::Reflect(ClassBuilder<VehicleInput>& c) { c.Field("handbrake", &VehicleInput::handbrake); }
KS_DEFINE_COMPONENT(VehicleInput)

void VehicleEngineAudio::Reflect(ClassBuilder<VehicleEngineAudio>&) {}
KS_DEFINE_COMPONENT(VehicleEngineAudio)

void RegisterBusControlFake() { Bus_Control::StaticClass(); }
void RegisterFlightEngineFake() { EngineScript::StaticClass(); }

void RegisterVehicleFakes() {
  RegisterBusControlFake();
  RegisterFlightEngineFake();
  VehicleInput::StaticClass();
  VehicleEngineAudio::StaticClass();
}

}  // namespace ks::fake
