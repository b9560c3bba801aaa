/*
 * Turns the four raw inputs into bounded values, working on a copy so that the fields keep what
 * the game wrote.
 */
#include "engine/vehicle/vehicle_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace ks {

void VehicleInput::Reflect(ClassBuilder<VehicleInput>& c) {
  c.Field("steering", &VehicleInput::steering)
      .Field("forward", &VehicleInput::forward)
      .Field("reverse", &VehicleInput::reverse)
      .Field("handbrake", &VehicleInput::handbrake);
}
KS_DEFINE_COMPONENT(VehicleInput)

VehicleInput::Values VehicleInput::Read() {
  bool bad = false;
  auto in = [&bad](float v, float lo, float hi) {
    // Tested before the clamp, whose comparisons would let NaN through. Infinity also becomes 0
    // rather than full input, while a finite steering of -3 reads as -1.
    if (!std::isfinite(v)) {
      bad = true;
      return 0.0f;
    }
    return std::clamp(v, lo, hi);
  };
  Values v;
  v.steering = in(steering, -1, 1);
  v.forward = in(forward, 0, 1);
  v.reverse = in(reverse, 0, 1);
  v.handbrake = in(handbrake, 0, 1);
  // One flag serves all four inputs, so a second bad field is not logged.
  if (bad && !warned_) {
    warned_ = true;
    Log::Warning("VehicleInput on ", gameObject() ? gameObject()->Path() : std::string("?"),
                 ": an input that is not a number counts as 0 (logged once)");
  }
  return v;
}

}  // namespace ks
