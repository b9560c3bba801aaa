// Internal to engine/vehicle: the engine as the driver hears and feels it. The drive force
// comes from a curve of (speed, force) keys, so one table describes a bus that pulls hard from
// a stand and runs out of power at speed. The rpm comes from an automatic gearbox: it climbs
// with speed through each gear and drops at each shift, and a slipping clutch lets it rise
// with the throttle at a stand. Pure functions, no Bullet.
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace ks {

// The force (N) at `speed` (m/s, 0 or more): linear between keys, flat beyond the ends.
// Keys are (speed m/s, force N) with speeds ascending; an empty curve gives 0.
float CurveForce(const std::vector<Vec2>& curve, float speed);
// What is wrong with a curve, or "" when it is fine: at least one key, finite values, speeds
// ascending and 0 or more, forces 0 or more.
std::string CurveProblem(const std::vector<Vec2>& curve);

struct EngineSpec {
  float idleRpm = 800;
  float maxRpm = 6000;
  // Road speed (m/s) at maxRpm in each forward gear, ascending; reverse uses the first.
  const std::vector<float>* gearSpeeds = nullptr;
};

struct EngineState {
  int gear = 0;  // 0 neutral (engine off), -1 reverse, 1.. forward gears
  float rpm = 0;
};

// Moves the engine on by `dt`. `speed` is the signed forward speed (m/s), `throttle` the
// drive demand (0..1), `reversing` whether the drive pushes backwards.
void StepEngine(EngineState& state, const EngineSpec& spec, float speed, float throttle, bool reversing, bool running,
                float dt);

// What is wrong with a gear table, or "": at least one gear, finite, above 0, ascending.
std::string GearsProblem(const std::vector<float>& gearSpeeds);

}  // namespace ks
