// Stand-ins for the bus's own components (game/vehicle), for test binaries that do not link
// the vehicle: each has the class name and the members the level code reads, writes or calls
// by name, and nothing that drives.
#pragma once
#include "engine/core/engine.h"

namespace ks::fake {

// The bus controller: fuel and health the director sets, the control switches a completion
// turns off, and the flags the driving tutorial waits on.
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
  float Speed = 0;
};

class EngineScript : public Component {
  KS_COMPONENT(EngineScript, Component)
public:
  float currentSpeed = 0;
};

class VehicleInput : public Component {
  KS_COMPONENT(VehicleInput, Component)
public:
  float handbrake = 0;
};

class VehicleEngineAudio : public Component {
  KS_COMPONENT(VehicleEngineAudio, Component)
};

// Bus_Control, EngineScript, VehicleInput, VehicleEngineAudio.
void RegisterVehicleFakes();

}  // namespace ks::fake
