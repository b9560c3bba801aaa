// Stand-ins for the bus's own components (game/vehicle), for test binaries that do not run
// them: each has the class name and the members the other subsystems read, write or call by
// name, and nothing that drives.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace ks::fake {

// The bus controller: fuel and health the director and the stations set, the control
// switches a completion turns off, the flags the driving tutorial and the zones wait on, and
// the recoveries the stations and the coordinator ask of it, counted.
class Bus_Control : public Component {
  KS_COMPONENT(Bus_Control, Component)
public:
  float fuel = 0;
  float MaxFuel = 0;
  int Health = 200;
  bool mobilecontrol = true;
  bool SolidBrake = false;
  bool controls = true;
  bool bus = true;  // bus form; false in plane form
  bool EngineControl = false;
  bool Reversemode = false;
  bool Drivemode = false;
  bool racePressed = false;
  bool Parked = false;
  float Speed = 0;

  int resets = 0, regains = 0, sos = 0;
  std::vector<float> fillTimes;  // game time of each Fuel_Reset

  void Fuel_Reset();  // a full tank
  void HealthRegain();  // health back at 100
  void SOS_Function() { ++sos; }
};

// The flight engine: the pedal and turn flags and the top speed the HUD writes.
class EngineScript : public Component {
  KS_COMPONENT(EngineScript, Component)
public:
  float currentSpeed = 0;
  bool isLeft = false, isRight = false, racePressed = false, reversePressed = false;
  float maxSpeed = 0;
};

class VehicleInput : public Component {
  KS_COMPONENT(VehicleInput, Component)
public:
  float handbrake = 0;
};

class VehicleEngineAudio : public Component {
  KS_COMPONENT(VehicleEngineAudio, Component)
};

// Bus_Control, EngineScript, VehicleInput, VehicleEngineAudio: for a binary without the bus
// and without the vehicle kit (VehicleInput is the kit's name too).
void RegisterVehicleFakes();
// One of them, for a binary that runs the others' real classes.
void RegisterBusControlFake();
void RegisterFlightEngineFake();  // EngineScript

}  // namespace ks::fake
