// Game and real clocks, fixed steps under time scales, the frame-length cap and the cap on
// fixed steps per frame.
#include <cmath>
#include <limits>

#include "probe.h"

namespace ks::test {
namespace {

// Checks that game time and fixed steps follow the time scale while real time does not, and how
// overlong or invalid frame lengths are treated. A test sets a scale, runs frames of known length
// and compares the clock's values with the update counts in the journal. Expected step counts are
// game time divided by the 0.02 s step, rounded down, so 0.08 s gives 4.
struct ScaleCase {
  const char* name;
  float scale;
  int frames;
  int fixedSteps;
  double gameTime;
};

class TimeScale : public CoreTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TimeScale, FixedStepsFollowGameTimeAndRealTimeKeepsRunning) {
  const auto& tc = GetParam();
  Probe* p = Make("P");
  std::vector<float> deltas, fixedDeltas;
  // Both hooks hold references to the local vectors, so no frame may run once the test body has
  // returned.
  p->hooks["Update"] = [&](Probe& self) { deltas.push_back(self.engine().time().deltaTime()); };
  p->hooks["FixedUpdate"] = [&](Probe& self) { fixedDeltas.push_back(self.engine().time().deltaTime()); };
  engine.time().SetTimeScale(tc.scale);
  Frames(tc.frames);
  const Time& t = engine.time();
  EXPECT_EQ(journal.Count("P.FixedUpdate"), tc.fixedSteps);
  EXPECT_EQ(t.fixedStepCount(), uint64_t(tc.fixedSteps));
  EXPECT_EQ(journal.Count("P.Update"), tc.frames) << "updates run at every time scale";
  EXPECT_NEAR(t.timeExact(), tc.gameTime, 1e-6);
  EXPECT_NEAR(t.realtimeExact(), tc.frames / 60.0, 1e-6);
  EXPECT_EQ(t.frameCount(), uint64_t(tc.frames));
  EXPECT_NEAR(t.unscaledDeltaTime(), 1.0 / 60, 1e-7);
  for (float d : deltas) ASSERT_NEAR(d, tc.scale / 60.0, 1e-7);
  // Paused runs no fixed step, so this loop then has nothing to check; the step count above covers
  // that case.
  for (float d : fixedDeltas) ASSERT_FLOAT_EQ(d, 0.02f) << "inside a fixed step the delta is the step";
}

INSTANTIATE_TEST_SUITE_P(Core, TimeScale,
                         ::testing::Values(ScaleCase{"Normal", 1.0f, 60, 50, 1.0},
                                           ScaleCase{"SlowMotion", 0.08f, 750, 50, 1.0},
                                           ScaleCase{"SlowMotionShort", 0.08f, 60, 4, 0.08},
                                           ScaleCase{"Paused", 0.0f, 60, 0, 0.0},
                                           ScaleCase{"Double", 2.0f, 60, 100, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LongFrameCase {
  const char* name;
  double realDelta;
  float scale;
  // The cap applies to the real length, before scaling: 1 s at scale 0.08 becomes 0.3333 × 0.08,
  // about 0.0267 s and one step. Scaling first would give 0.08 s and four steps.
  double delta;
  int fixedSteps;
};

class LongFrame : public CoreTest, public ::testing::WithParamInterface<LongFrameCase> {};

TEST_P(LongFrame, DeltaIsCappedAndAtMostEightFixedStepsRun) {
  const auto& tc = GetParam();
  Make("P");
  engine.time().SetTimeScale(tc.scale);
  engine.Frame(tc.realDelta);
  const Time& t = engine.time();
  EXPECT_NEAR(t.deltaTime(), tc.delta, 1e-6);
  EXPECT_NEAR(t.unscaledDeltaTime(), tc.realDelta, 1e-7) << "the real delta is not capped";
  EXPECT_NEAR(t.realtimeExact(), tc.realDelta, 1e-9);
  EXPECT_EQ(journal.Count("P.FixedUpdate"), tc.fixedSteps);

  // The dropped backlog is not made up later: the next second runs 50 steps.
  journal.Clear();
  engine.time().SetTimeScale(1);
  // Each frame is as long as one fixed step, so 50 frames give 50 steps. In the Quarter case 12
  // steps were due and 8 ran; making up the other 4 would give 54.
  Frames(50, 0.02);
  EXPECT_EQ(journal.Count("P.FixedUpdate"), 50);
}

INSTANTIATE_TEST_SUITE_P(Core, LongFrame,
                         ::testing::Values(LongFrameCase{"Tenth", 0.1, 1, 0.1, 5},
                                           LongFrameCase{"Quarter", 0.25, 1, 0.25, 8},   // 12 due
                                           LongFrameCase{"Second", 1.0, 1, 0.3333333, 8},  // capped, 16 due
                                           LongFrameCase{"SecondSlow", 1.0, 0.08f, 0.3333333 * 0.08, 1},
                                           LongFrameCase{"SecondPaused", 1.0, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, ResumingAfterAPauseDoesNotReplayThePausedTime) {
  Make("P");
  engine.time().SetTimeScale(0);
  Frames(120);
  engine.time().SetTimeScale(1);
  Frames(60);
  // The paused frames last 2 real seconds; replaying them would add 100 steps.
  EXPECT_EQ(journal.Count("P.FixedUpdate"), 50);
  EXPECT_NEAR(engine.time().timeExact(), 1.0, 1e-9);
  EXPECT_NEAR(engine.time().realtimeExact(), 3.0, 1e-9);
}

TEST_F(CoreTest, BadTimeValuesAreRefusedWithALogLine) {
  Time& t = engine.time();
  // Differs from the normal scale of 1, so a refused value that reset the scale would show.
  t.SetTimeScale(0.5f);
  // NaN compares false with every number, so a plain check for negative values would let it
  // through.
  for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) t.SetTimeScale(bad);
  EXPECT_EQ(t.timeScale(), 0.5f);
  EXPECT_EQ(LogCount("time scale"), 3);
  // A step of zero would never use up any game time, so it is refused and the old step stays.
  t.SetFixedDeltaTime(0);
  EXPECT_EQ(t.fixedDeltaTime(), 0.02f);
  EXPECT_EQ(LogCount("fixed step"), 1);

  // A broken frame length counts as an empty frame.
  engine.Frame(std::numeric_limits<double>::quiet_NaN());
  engine.Frame(-1);
  EXPECT_EQ(t.realtimeExact(), 0);
  // Both broken frames are counted even though real time stays at 0.
  EXPECT_EQ(t.frameCount(), 2u);
}

}  // namespace
}  // namespace ks::test
