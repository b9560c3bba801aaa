// The engine's force curve and gearbox.
#include "engine/vehicle/engine_model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ks {
namespace {

TEST(EngineModel, ForceCurveIsLinearBetweenKeysAndFlatBeyond) {
  // Keys are (speed, force) pairs. Speed 5 lies halfway between the first two keys, so the force
  // is 100 - 50 * 5 / 10 = 75.
  const std::vector<Vec2> curve{{0, 100}, {10, 50}, {20, 0}};
  const struct { float speed, force; } cases[] = {{-1, 100}, {0, 100}, {5, 75}, {10, 50}, {15, 25}, {20, 0}, {30, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(CurveForce(curve, c.speed), c.force) << "at " << c.speed;
  EXPECT_EQ(CurveForce({}, 3), 0.0f);
  EXPECT_EQ(CurveForce({{5, 40}}, 0), 40.0f);
  EXPECT_EQ(CurveForce({{5, 40}}, 9), 40.0f);
}

TEST(EngineModel, BadCurvesAndGearTablesAreNamed) {
  const float nan = std::nanf("");
  // An empty problem text means the table is accepted. Messages count keys from 0 but gears from
  // 1, and two equal speeds in a row are refused in both tables.
  const struct {
    std::vector<Vec2> curve;
    const char* problem;
  } curves[] = {{{}, "has no keys"},
                {{{0, 1}, {0, 2}}, "key 1 does not come after key 0"},
                {{{-1, 5}}, "key 0 has a speed or force below 0"},
                {{{0, nan}}, "key 0 is not finite"},
                {{{0, 1}, {5, 2}}, ""}};
  for (const auto& c : curves) EXPECT_EQ(CurveProblem(c.curve), c.problem);
  const struct {
    std::vector<float> gears;
    const char* problem;
  } gears[] = {
      {{}, "has no gears"}, {{5, 5}, "gear 2 is not faster than gear 1"}, {{0}, "gear 1 is not above 0"}, {{4, 9}, ""}};
  for (const auto& g : gears) EXPECT_EQ(GearsProblem(g.gears), g.problem);
}

TEST(EngineModel, GearboxShiftsUpOneWayAndDownTheOther) {
  const std::vector<float> gears{5, 10, 15, 20, 25};
  // The spec holds a pointer to the gears, so the vector must outlive it.
  const EngineSpec spec{600, 2300, &gears};
  EngineState s;
  int last = 1, shifts = 0;
  // Speed rises by 0.02 m/s in each 0.02 s step, an acceleration of 1 m/s².
  for (float v = 0; v <= 25; v += 0.02f) {
    StepEngine(s, spec, v, 1, false, true, 0.02f);
    EXPECT_GE(s.gear, last);
    // Adds one for each step that changed gear. Going from 1 to 5 in exactly four changes means no
    // gear was skipped or revisited.
    shifts += s.gear != last;
    last = s.gear;
    if (v > 1) {
      EXPECT_GE(s.rpm, spec.idleRpm);
      EXPECT_LE(s.rpm, spec.maxRpm);
    }
  }
  EXPECT_EQ(s.gear, 5);
  EXPECT_EQ(shifts, 4);
  // The same state carries on from fifth gear, now with the throttle closed.
  for (float v = 25; v >= 0; v -= 0.02f) {
    StepEngine(s, spec, v, 0, false, true, 0.02f);
    EXPECT_LE(s.gear, last);
    last = s.gear;
  }
  EXPECT_EQ(s.gear, 1);
}

TEST(EngineModel, AStandingEngineIdlesRevsWithTheThrottleStopsWhenOff) {
  const std::vector<float> gears{5, 10};
  const EngineSpec spec{600, 2300, &gears};
  EngineState s;
  // Each phase lasts 2 s and starts from the state the last one left, so the order of the loops
  // matters.
  for (int i = 0; i < 100; ++i) StepEngine(s, spec, 0, 0, false, true, 0.02f);
  EXPECT_FLOAT_EQ(s.rpm, 600);
  for (int i = 0; i < 100; ++i) StepEngine(s, spec, 0, 1, false, true, 0.02f);
  EXPECT_GT(s.rpm, 1000);  // the clutch slips at a stand
  EXPECT_LT(s.rpm, 2300);
  // The flag after the throttle selects reverse, which is reported as gear -1.
  for (int i = 0; i < 100; ++i) StepEngine(s, spec, -2, 1, true, true, 0.02f);
  EXPECT_EQ(s.gear, -1);
  // The last flag is now false: even at full throttle the engine must end at gear 0 and exactly 0
  // rpm.
  for (int i = 0; i < 100; ++i) StepEngine(s, spec, 0, 1, false, false, 0.02f);
  EXPECT_EQ(s.gear, 0);
  EXPECT_EQ(s.rpm, 0);
}

}  // namespace
}  // namespace ks
