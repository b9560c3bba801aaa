// Headlights, indicators, hazard lights and the reverse beeper: which lamps and dashboard
// icons are lit when, and when the tick and the beep play.
#include <string>
#include <vector>

#include "tests/game/vehicle/bus_fixture.h"

namespace ks::test {
namespace {

// The size check is an ASSERT because the loop indexes both lists by the first one's length. It
// ends only this helper, so the calling test carries on after a mismatch. The 1e-6 margin absorbs
// rounding from subtracting clock times.
void ExpectTimes(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " #" << i;
}

// Takes the list by value, so the caller's copy keeps its absolute times. With a start of 10.0,
// times 10.0 and 11.2 become 0 and 1.2.
std::vector<double> Relative(std::vector<double> times, double from) {
  for (double& t : times) t -= from;
  return times;
}

class BusLamps : public BusTest {};

TEST_F(BusLamps, HeadLightTwiceRestoresTheFirstState) {
  Begin();
  bc->HeadLight();
  EXPECT_TRUE(bc->headlightStatus);
  EXPECT_TRUE(LampOn("Head"));
  bc->HeadLight();
  EXPECT_FALSE(bc->headlightStatus);
  EXPECT_FALSE(LampOn("Head"));
}

// One row per direction, so the same blink test runs for both sides. The function pointer accepts
// the lambdas in the table below because they capture nothing.
struct Side {
  const char* name;
  const char* lamp;
  const char* icon;
  void (*turnOn)(Bus_Control&);  // the HUD toggle's flag, then the indicator's operation
  const char* otherLamp;
};

class BusIndicator : public BusTest, public ::testing::WithParamInterface<Side> {};

TEST_P(BusIndicator, BlinksSixTenthsLitSixTenthsDarkAndTicksOnEachFlash) {
  const Side& s = GetParam();
  Begin();
  ear.Clear();
  // Read before the indicator is switched on, so a flash in that same instant counts as time 0.
  const double from = now();
  s.turnOn(*bc);
  int mismatches = 0;
  // The probe checks icon against lamp at every sample, not just at the edges, and tallies
  // differences so that a fault gives one message instead of one per step. The fourth flash, due
  // at 3.6 s, lies outside the 3 s window.
  const auto lamp = RisingEdges(from, 3.0, [&] {
    if (IconLit(s.icon) != LampOn(s.lamp)) ++mismatches;
    EXPECT_FALSE(LampOn(s.otherLamp));
    return LampOn(s.lamp);
  });
  ExpectTimes(lamp, {0, 1.2, 2.4}, "lamp lit");
  EXPECT_EQ(mismatches, 0) << "the dashboard icon blinks with the lamp";
  ExpectTimes(Relative(ear.Times("Canvas", "PlayIndicatorSound"), from), {0, 1.2, 2.4}, "ticks");
}

INSTANTIATE_TEST_SUITE_P(
    Sides, BusIndicator,
    ::testing::Values(Side{"Right", "RightInd", "RightIndicator2",
                           [](Bus_Control& b) {
                             b.RightIndFlag = true;
                             b.RightIndOn();
                           },
                           "LeftInd"},
                      Side{"Left", "LeftInd", "LeftIndicator2",
                           [](Bus_Control& b) {
                             b.LeftIndFlag = true;
                             b.LeftIndOn();
                           },
                           "RightInd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusLamps, SwitchedOffWhileLitTheLampStaysLitUntilItsDarkPhaseThenStops) {
  Begin();
  ear.Clear();
  bc->RightIndFlag = true;
  const double from = now();
  bc->RightIndOn();
  Seconds(0.3);
  bc->RightIndFlag = false;  // the HUD toggle goes off
  // This brings the total to 0.58 s, just short of the 0.6 s lit phase. The next 0.04 s crosses
  // it, which pins the change to between 0.58 and 0.62 s.
  Seconds(0.28);
  EXPECT_TRUE(LampOn("RightInd"));
  Seconds(0.04);
  EXPECT_FALSE(LampOn("RightInd"));
  EXPECT_FALSE(IconLit("RightIndicator2"));
  const auto again = RisingEdges(from, 3, [&] { return LampOn("RightInd"); });
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(ear.Count("Canvas", "PlayIndicatorSound"), 1);
  // No further lit phase may be left scheduled, otherwise a cycle nobody asked for would still be
  // waiting.
  EXPECT_FALSE(bc->IsInvoking("RightIndOn"));
}

TEST_F(BusLamps, SwitchingOnAgainDuringACycleKeepsOneCycle) {
  Begin();
  ear.Clear();
  bc->LeftIndFlag = true;
  const double from = now();
  bc->LeftIndOn();
  Seconds(0.3);
  bc->LeftIndOn();  // lit phase
  Seconds(0.6);
  bc->LeftIndOn();  // dark phase
  Seconds(2.1);
  ExpectTimes(Relative(ear.Times("Canvas", "PlayIndicatorSound"), from), {0, 1.2, 2.4}, "ticks");
}

TEST_F(BusLamps, HazardLightsKeepTheirIconLitWhileBothArrowsFlash) {
  Begin();
  ear.Clear();
  bc->DblIndFlag = true;
  const double from = now();
  bc->DblIndOn();
  int hazardDark = 0, outOfStep = 0;
  const auto flashes = RisingEdges(from, 3.0, [&] {
    hazardDark += !IconLit("DblIndicator2");
    const bool on = LampOn("RightInd");
    // The whole condition is one bool, so a sample adds at most 1 however many of the lamps and
    // icons disagree with the right lamp.
    outOfStep += LampOn("LeftInd") != on || IconLit("LeftIndicator2") != on || IconLit("RightIndicator2") != on;
    return on;
  });
  ExpectTimes(flashes, {0, 1.2, 2.4}, "both lamps lit");
  EXPECT_EQ(hazardDark, 0);
  EXPECT_EQ(outOfStep, 0);
  EXPECT_EQ(ear.Count("Canvas", "PlayIndicatorSound"), 3);

  // Off: the icon goes dark with the next dark phase, and stays dark.
  bc->DblIndFlag = false;
  // The flag is cleared about 3.0 s into the cycle, as the third flash ends. A fourth flash still
  // runs from 3.6 to 4.2 s, so the wait reaches 4.3 s and the final tick count is four.
  Seconds(1.3);
  EXPECT_FALSE(IconLit("DblIndicator2"));
  EXPECT_FALSE(LampOn("RightInd"));
  EXPECT_FALSE(LampOn("LeftInd"));
  Seconds(2);
  EXPECT_EQ(ear.Count("Canvas", "PlayIndicatorSound"), 4);
}

// Hazard lights start 0.3 s into the right indicator's cycle, so the two would be out of phase. If
// the old cycle survived, it would switch the right lamp at moments when the left one does not
// change.
TEST_F(BusLamps, HazardLightsTakeOverFromARunningIndicator) {
  Begin();
  bc->RightIndFlag = true;
  bc->RightIndOn();
  Seconds(0.3);
  // The HUD's hazard toggle switches the right toggle off, then starts the hazard lights.
  bc->RightIndFlag = false;
  bc->DblIndFlag = true;
  bc->DblIndOn();
  Seconds(0.7);  // the right cycle has ended by now
  int outOfStep = 0, lit = 0;
  // 180 steps for three periods of 1.2 s means 0.02 s a step, or 60 steps a period with 30 of them
  // lit. That gives the 90 expected below, with one step allowed for where sampling starts.
  for (int i = 0; i < 180; ++i) {  // three whole periods
    Step();
    outOfStep += LampOn("RightInd") != LampOn("LeftInd");
    lit += LampOn("RightInd");
  }
  EXPECT_EQ(outOfStep, 0) << "both lamps blink together";
  EXPECT_NEAR(lit, 90, 1) << "lit half the time";
  EXPECT_FALSE(bc->IsInvoking("RightIndOn"));
  EXPECT_FALSE(bc->IsInvoking("RightIndOff"));
}

class BusReverseBeeper : public BusTest {};

TEST_F(BusReverseBeeper, BeepsEveryOnePointTwoSecondsOnlyInReverse) {
  Begin();
  Seconds(3);
  EXPECT_EQ(ear.Count("SceneHandler", "PlayReverseSound"), 0) << "no beep in drive";
  EXPECT_FALSE(bc->reverseLightCheck);

  bc->Drivemode = false;
  bc->Reversemode = true;
  Step();
  // Read after the step that notices reverse gear, since the first beep falls in that step and
  // must come out as time 0.
  const double from = now();
  EXPECT_TRUE(bc->reverseLightCheck);
  Seconds(2.5);
  ExpectTimes(Relative(ear.Times("SceneHandler", "PlayReverseSound"), from), {0, 1.2, 2.4}, "beeps");

  // Out of reverse 0.1 s after a beep: the off-phase still runs, then the cycle ends.
  bc->Reversemode = false;
  bc->Drivemode = true;
  // The last beep was at 2.4 s, so its off-phase ends at 3.0 s. This wait stops at 2.98 s and the
  // next one at 3.02 s, either side of that end.
  Seconds(0.48);
  EXPECT_TRUE(bc->reverseLightCheck);
  Seconds(0.04);
  EXPECT_FALSE(bc->reverseLightCheck);
  Seconds(3);
  EXPECT_EQ(ear.Count("SceneHandler", "PlayReverseSound"), 3);

  // Back into reverse: a new cycle starts at once.
  bc->Drivemode = false;
  bc->Reversemode = true;
  Step();
  EXPECT_EQ(ear.Count("SceneHandler", "PlayReverseSound"), 4);
}

TEST_F(BusReverseBeeper, NeitherGearDoesNotBeepAndNeutralDarkensTheReversingLamp) {
  Begin();
  bc->Drivemode = false;
  bc->Reversemode = true;
  Step();
  EXPECT_TRUE(LampOn("ReverseLight"));
  bc->Reversemode = false;
  bc->NeutralMode = true;
  Step();
  EXPECT_FALSE(LampOn("ReverseLight"));
  // Long enough for two more beeps had the cycle gone on. The single one counted belongs to the
  // step spent in reverse.
  Seconds(3);
  EXPECT_EQ(ear.Count("SceneHandler", "PlayReverseSound"), 1);
}

TEST_F(BusReverseBeeper, StopsInPlaneModeAndRestartsAsOneCycleAfterLanding) {
  Begin();
  bc->Drivemode = false;
  bc->Reversemode = true;
  Seconds(1.5);
  ASSERT_EQ(ear.Count("SceneHandler", "PlayReverseSound"), 2);
  bc->SetEnabled(false);  // take-off with reverse still selected
  Seconds(3);
  EXPECT_EQ(ear.Count("SceneHandler", "PlayReverseSound"), 2) << "a plane does not beep";
  EXPECT_FALSE(bc->reverseLightCheck);

  bc->SetEnabled(true);  // landing, still in reverse
  // Forgets the beeps from before take-off, so the list below holds those after landing alone. A
  // leftover cycle running beside the new one would show up as extra entries.
  ear.Clear();
  Step();
  const double from = now();
  Seconds(3.0);
  ExpectTimes(Relative(ear.Times("SceneHandler", "PlayReverseSound"), from), {0, 1.2, 2.4}, "one cycle");
}

}  // namespace
}  // namespace ks::test
