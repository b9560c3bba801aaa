// The HUD against the real bus controller: each control scheme chosen by the preference ends
// in the kit's steering input, and the pedal, engine and gear handlers reach the fields and
// operations they name.
#include <gtest/gtest.h>

#include "tests/game/vehicle/hud_fixture.h"

namespace ks::hudtest {
namespace {

class WithRealBus : public HudFixture {
protected:
  WithRealBus() { realBus = true; }
  // Long enough for at least one physics step.
  void Step() { Run(0.05); }
};

TEST_F(WithRealBus, TiltSteersFromTheAccelerometerInWholeSixthsOfAG) {
  Build(2);
  ASSERT_TRUE(realCtl->AccelerometerControl);
  EXPECT_FALSE(hud->Steering->activeSelf());
  EXPECT_FALSE(hud->Controls->activeSelf());
  struct Case {
    float g, steering;
  };
  for (const Case& c : {Case{0.16f, 0}, Case{0.2f, 1}, Case{-0.4f, -2}, Case{0, 0}}) {
    SCOPED_TRACE(c.g);
    input->SetAcceleration({c.g, -1, 0});
    Step();
    EXPECT_EQ(kitInput->steering, c.steering);
  }
}

TEST_F(WithRealBus, TheWheelSchemeSteersWithTheWheelsAngle) {
  Build(0);
  const Vec2 c = wheel->centerPoint;
  input->QueuePointerDown(1, c + Vec2(0, 100));
  Frame();
  input->QueuePointerMove(1, c + Vec2(100, 0));  // a quarter turn clockwise
  Step();
  EXPECT_NEAR(kitInput->steering, 90.0f / 200, 1e-4);
  input->QueuePointerUp(1, c + Vec2(100, 0));
  Run(0.6);
  EXPECT_EQ(kitInput->steering, 0) << "the released wheel is back at the centre";
}

TEST_F(WithRealBus, TheButtonsSchemeSteersWhileATurnButtonIsHeld) {
  Build(1);
  input->QueuePointerDown(0, Center(turnLeft));
  Step();
  EXPECT_EQ(kitInput->steering, -1);
  input->QueuePointerUp(0, Center(turnLeft));
  Step();
  EXPECT_EQ(kitInput->steering, 0);
}

TEST_F(WithRealBus, PedalEngineAndGearReachTheBus) {
  beforeStart = [&] { realCtl->fuel = 0; };  // the level has not filled the tank yet
  Build(0);
  ASSERT_FALSE(realCtl->EngineControl);
  hud->race_pressed();
  EXPECT_FALSE(realCtl->EngineControl) << "no fuel: the start is refused";
  EXPECT_EQ(hud->EngineSwitch->sprite, engineOff);
  EXPECT_TRUE(realCtl->racePressed);
  hud->race_released();
  hud->FuleRefile();
  hud->race_pressed();
  EXPECT_TRUE(realCtl->EngineControl);
  EXPECT_EQ(hud->EngineSwitch->sprite, engineOn);

  gears->SetValue(1);
  EXPECT_TRUE(realCtl->Reversemode);
  EXPECT_FALSE(realCtl->Drivemode);
  hud->ResetDriveGears();
  EXPECT_TRUE(realCtl->Drivemode);

  right->SetIsOn(true);
  EXPECT_TRUE(realCtl->RightIndFlag);
  hud->HeadLight();
  EXPECT_TRUE(realCtl->headlightStatus);
  EXPECT_EQ(HudChild("HeadLight")->GetComponent<UIImage>()->sprite, headOn);
}

}  // namespace
}  // namespace ks::hudtest
