// The driver's four inputs. The game writes them every fixed step; the VehicleController on
// the same object reads them in that step (it runs after the game's components). Values out
// of range are brought into range when read (tilt steering may give ±2, ±3); values that are
// not finite count as 0. A disabled input component counts as no input at all.
#pragma once
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace ks {

class VehicleInput : public Component {
  KS_COMPONENT(VehicleInput, Component)

public:
  float steering = 0;   // -1 full left .. +1 full right
  float forward = 0;    // 0..1: drives ahead (brakes first while rolling backwards)
  float reverse = 0;    // 0..1: brakes while rolling forward, drives backwards from a stand
  float handbrake = 0;  // 0..1: holds the wheels with up to the controller's maxBrakeForce

  struct Values {
    float steering = 0, forward = 0, reverse = 0, handbrake = 0;
  };
  // The four inputs in range; logs once per component when one is not a number.
  Values Read();

private:
  bool warned_ = false;
};

}  // namespace ks
