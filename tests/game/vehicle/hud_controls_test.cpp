// The driving HUD's start-up, control schemes, pedals, turn buttons, gear slider, engine and
// headlight buttons, indicator toggles, pause and small handlers.
#include <gtest/gtest.h>

#include "engine/prefs/player_prefs.h"
#include "tests/game/vehicle/hud_fixture.h"

namespace ks::hudtest {
namespace {

using Hud = HudFixture;

// Reads the object's own active flag through the reference, so the reference must be set.
bool Shown(const Ref<Object>& o) { return o->activeSelf(); }

// ---- start-up ------------------------------------------------------------------------------

TEST_F(Hud, StartUpSelectsDriveLooksUpTheGaugesAndRefreshesThemFromAThirdOfASecond) {
  Build();
  EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 0) << "the new level's passengers start content";
  EXPECT_EQ(engine.settings().sleepTimeout, SleepTimeout::Never);
  EXPECT_FLOAT_EQ(hud->MaxSpeed, kitTopSpeed);

  // The gear starts in drive, which also releases a hard brake left from the last level.
  EXPECT_TRUE(busCtl->Drivemode);
  EXPECT_FALSE(busCtl->Reversemode);
  EXPECT_FALSE(busCtl->SolidBrake);
  EXPECT_FALSE(busCtl->NeutralMode);
  EXPECT_FALSE(Shown(hud->rearViewMirror));
  // In this picture list index 3 stands for drive and index 1 for reverse, as the gear slider test
  // shows.
  EXPECT_EQ(HudChild("Gears/Background")->GetComponent<UIImage>()->sprite, gearSprites[3]);
  EXPECT_EQ(HeardCount("Canvas.PlayGearSound"), 1);

  // Lookups by name, including children of the hidden dashboard.
  EXPECT_EQ(hud->PlayerBus.get(), busCtl);
  EXPECT_EQ(hud->FlyBus.get(), fly);
  EXPECT_EQ(hud->Dashboard.get(), HudChild("DashBoard"));
  EXPECT_EQ(hud->FuelBar2.get(), HudChild("DashBoard/Fuel2/Bar")->GetComponent<UIImage>());
  EXPECT_EQ(hud->HealthBar2.get(), HudChild("DashBoard/Health2/Bar")->GetComponent<UIImage>());
  EXPECT_EQ(hud->SpeedText2.get(), HudChild("DashBoard/SpeedText2")->GetComponent<UIText>());
  EXPECT_EQ(hud->MapImage.get(), HudChild("Map Instruction/Picture")->GetComponent<UIImage>());
  EXPECT_EQ(hud->Glass3.get(), HudChild("Glass3"));
  EXPECT_EQ(hud->Controls.get(), HudChild("BtnControls"));
  EXPECT_EQ(hud->Steering.get(), HudChild("Steering"));

  busCtl->fuel = 30;
  // The gauge still shows a full tank although fuel is already 30. The first refresh comes at 0.3
  // s and gives 30 / 100 = 0.3; the next is due at 0.5 s, so the look at 0.45 s must still find
  // 0.3 after fuel changes to 80.
  Run(0.25);
  EXPECT_FLOAT_EQ(hud->FuelBar->fillAmount(), 1) << "not refreshed before 0.3 s";
  Run(0.05);
  EXPECT_FLOAT_EQ(hud->FuelBar->fillAmount(), 0.3f);
  busCtl->fuel = 80;
  Run(0.15);
  EXPECT_FLOAT_EQ(hud->FuelBar->fillAmount(), 0.3f);
  Run(0.05);
  EXPECT_FLOAT_EQ(hud->FuelBar->fillAmount(), 0.8f) << "then every 0.2 s";
}

struct SchemeCase {
  int saved;  // -1: no key stored
  bool tilt, buttons, wheel;
};

class SchemeAtStart : public HudFixture, public ::testing::WithParamInterface<SchemeCase> {};

// Exactly one of the three flags may be set after start-up. Wheel and buttons are each shown with
// their own flag, and tilt leaves both hidden.
TEST_P(SchemeAtStart, SetsOneFlagAndShowsItsControls) {
  const SchemeCase c = GetParam();
  Build(c.saved);
  EXPECT_EQ(busCtl->AccelerometerControl, c.tilt);
  EXPECT_EQ(busCtl->mobilecontrol, c.buttons);
  EXPECT_EQ(busCtl->SteeringControl, c.wheel);
  EXPECT_EQ(Shown(hud->Steering), c.wheel);
  EXPECT_EQ(Shown(hud->Controls), c.buttons);
}

INSTANTIATE_TEST_SUITE_P(Hud, SchemeAtStart,
                         ::testing::Values(SchemeCase{-1, false, false, true},  // never chosen: the wheel
                                           SchemeCase{0, false, false, true},
                                           SchemeCase{1, false, true, false},
                                           SchemeCase{2, true, false, false},   // tilt: nothing on screen
                                           SchemeCase{3, false, false, true}));  // unknown: the wheel

// Build(-1) stores no preference, so the -5 written beforehand is what the HUD reads. This keeps a
// negative saved value apart from the case where nothing was ever saved.
TEST_F(Hud, ANegativeSavedSchemeIsTheWheel) {
  PlayerPrefs::SetInt("BusControls", -5);
  Build(-1);
  EXPECT_TRUE(busCtl->SteeringControl);
  EXPECT_TRUE(Shown(hud->Steering));
}

struct MapCase {
  int stage, level;
  std::size_t picture;
};

class MapPicture : public HudFixture, public ::testing::WithParamInterface<MapCase> {};

TEST_P(MapPicture, FollowsStageAndLevel) {
  // Stage and level are set before the build because the picture is chosen during start-up.
  FakeDirector::CurrentStage = GetParam().stage;
  FakeDirector::CurrentLevel = GetParam().level;
  Build();
  EXPECT_EQ(hud->MapImage->sprite, mapPictures[GetParam().picture]);
}

// Stages 1 and 5 give picture 3 whatever the level. In stage 0 the level decides: 2 gives picture
// 3, 3 gives picture 1, and levels 0 and 4 fall back to picture 0.
INSTANTIATE_TEST_SUITE_P(Hud, MapPicture,
                         ::testing::Values(MapCase{1, 0, 3}, MapCase{5, 3, 3}, MapCase{0, 2, 3}, MapCase{0, 3, 1},
                                           MapCase{0, 0, 0}, MapCase{0, 4, 0}));

TEST_F(Hud, AShortPictureListLeavesTheMapPictureAloneAndTheStartUpGoesOn) {
  FakeDirector::CurrentStage = 2;  // wants entry 3
  // Three entries leave indexes 0 to 2, so the wanted index 3 is just past the end. The hook
  // shortens the list before the HUD starts, and the checks on the scheme and the gauge schedule
  // show that start-up was not cut short.
  beforeStart = [&] { hud->MapInstructionImages.resize(3); };
  Build(1);
  EXPECT_EQ(hud->MapImage->sprite, nullptr);
  EXPECT_TRUE(busCtl->mobilecontrol);
  EXPECT_TRUE(hud->IsInvoking("UpdateInfo"));
}

// ---- schemes after start-up ----------------------------------------------------------------

TEST_F(Hud, UpdateControlsSwitchesTheSchemeAndIgnoresValuesOutsideIt) {
  Build(0);
  struct Step {
    int scheme;
    bool tilt, buttons, wheel;
  };
  // The rows build on each other: 5 and -1 repeat the flags of the row before. This differs from
  // start-up, where an unknown saved value falls back to the wheel.
  const Step steps[] = {
      {1, false, true, false},
      {5, false, true, false},  // not a scheme: nothing changes
      {2, true, false, false},
      {-1, true, false, false},
      {0, false, false, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.scheme);
    // The call must succeed even for 5 and -1; a value outside the schemes is ignored, not
    // reported as an error.
    ASSERT_TRUE(hud->CallOperation("UpdateControls", Value(s.scheme)));
    EXPECT_EQ(busCtl->AccelerometerControl, s.tilt);
    EXPECT_EQ(busCtl->mobilecontrol, s.buttons);
    EXPECT_EQ(busCtl->SteeringControl, s.wheel);
    EXPECT_EQ(Shown(hud->Steering), s.wheel);
    EXPECT_EQ(Shown(hud->Controls), s.buttons);
  }
}

TEST_F(Hud, UpdateControlGUIShowsTheWheelFirstThenTheButtons) {
  Build(0);
  struct Case {
    bool tilt, buttons, wheel, showWheel, showButtons;
  };
  // The flags are set by hand, in combinations the scheme switch never produces, to fix the
  // priority. Wheel beats buttons when both are set, tilt does not hide the buttons, and with no
  // flag set both controls are hidden.
  const Case cases[] = {
      {true, false, false, false, false}, {false, true, false, false, true}, {false, false, true, true, false},
      {true, true, false, false, true},   {false, true, true, true, false},  {false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tilt << c.buttons << c.wheel);
    busCtl->AccelerometerControl = c.tilt;
    busCtl->mobilecontrol = c.buttons;
    busCtl->SteeringControl = c.wheel;
    hud->UpdateControlGUI();
    EXPECT_EQ(Shown(hud->Steering), c.showWheel);
    EXPECT_EQ(Shown(hud->Controls), c.showButtons);
  }
}

// The preference changes after the HUD has started on the wheel, so it takes effect only through
// this call, which must update both the bus flags and the controls on screen.
TEST_F(Hud, UpdateDefaultControlsRereadsTheSavedScheme) {
  Build(0);
  PlayerPrefs::SetInt("BusControls", 1);
  hud->UpdateDefaultControls();
  EXPECT_TRUE(busCtl->mobilecontrol);
  EXPECT_FALSE(busCtl->SteeringControl);
  EXPECT_TRUE(Shown(hud->Controls));
  EXPECT_FALSE(Shown(hud->Steering));
}

// ---- pedals, wheel and turn buttons through the pointers -------------------------------------

TEST_F(Hud, OneFingerHoldsTheAcceleratorWhileAnotherTurnsTheWheel) {
  Build(0);
  const Vec2 c = wheel->centerPoint;
  // The pointer positions below are worked out from the wheel's stored centre, so it has to agree
  // with the centre of the picture on screen.
  ASSERT_EQ(c, Center(wheelImage));

  input->QueuePointerDown(0, Center(accelerator));
  Frame();
  EXPECT_TRUE(busCtl->racePressed);
  EXPECT_TRUE(fly->racePressed) << "the flight engine hears the same pedal";
  EXPECT_TRUE(busCtl->EngineControl) << "the accelerator starts a stopped engine";
  EXPECT_EQ(hud->EngineSwitch->sprite, engineOn);

  // Grab the wheel at the top and go round the right side to the bottom: half a turn.
  input->QueuePointerDown(1, c + Vec2(0, 100));
  Frame();
  EXPECT_TRUE(wheel->wheelBeingHeld);
  // Round the right side, 150 degrees clockwise.
  Vec2 at;
  // Sine goes to x and cosine to y, so 0 degrees is the top and angles grow clockwise: 90 degrees
  // is 100 to the right of the centre. Ten moves of 15 degrees, with a frame after each, bring the
  // wheel to 150.
  for (int deg = 15; deg <= 150; deg += 15) {
    const float r = float(deg) * kDeg2Rad;
    at = c + Vec2(100 * std::sin(r), 100 * std::cos(r));
    input->QueuePointerMove(1, at);
    Frame();
  }
  EXPECT_NEAR(wheel->wheelAngle, 150, 0.01);
  // The wheel's full lock is 200 degrees, so 150 / 200 = 0.75. The picture turns the opposite way
  // about z, and -150 reads back as 360 - 150 = 210.
  EXPECT_NEAR(wheel->GetClampedValue(), 0.75, 1e-4);
  // Rotated by -150 about z, i.e. clockwise on screen.
  EXPECT_NEAR(wheelImage->localEulerAngles().z, 210, 0.01);
  EXPECT_TRUE(busCtl->racePressed) << "the second finger leaves the pedal held";

  Run(0.5);
  EXPECT_NEAR(wheel->wheelAngle, 150, 0.01) << "a held wheel never springs back";
  input->QueuePointerUp(1, at);
  Frame();
  EXPECT_FALSE(wheel->wheelBeingHeld);
  Run(0.45);
  // 0.45 s at 200 degrees a second takes off 90, leaving 60. The margin is one frame's travel, 200
  // / 60 or about 3.3 degrees, since the release may count a frame earlier or later.
  EXPECT_NEAR(wheel->wheelAngle, 60, 200.0 / 60 + 0.01) << "springing back at 200 degrees a second";
  Run(0.35);
  // The full return takes 150 / 200 = 0.75 s and 0.8 s have now passed. The angle must be exactly
  // 0, so the last step stops at the centre instead of overshooting.
  EXPECT_EQ(wheel->wheelAngle, 0);
  EXPECT_NEAR(wheelImage->localEulerAngles().z, 0, 1e-3);
  EXPECT_TRUE(busCtl->racePressed);

  input->QueuePointerUp(0, Center(accelerator));
  Frame();
  EXPECT_FALSE(busCtl->racePressed);
  EXPECT_FALSE(fly->racePressed);
}

TEST_F(Hud, TheAcceleratorOnlyTriesToStartTheEngine) {
  Build(0);
  busCtl->canStart = false;  // no fuel, say
  hud->race_pressed();
  // The pedal does ask the bus to start, once, and is refused. The switch picture has to follow
  // the engine's real state, while the pedal itself still counts as pressed.
  EXPECT_EQ(HeardCount("PlayerBus.ToggleEngine"), 1);
  EXPECT_FALSE(busCtl->EngineControl);
  EXPECT_EQ(hud->EngineSwitch->sprite, engineOff) << "a refused start leaves the switch off";
  EXPECT_TRUE(busCtl->racePressed);

  busCtl->EngineControl = true;
  hud->race_pressed();
  // The operation is a toggle, so calling it for a running engine would stop the bus each time the
  // driver accelerates.
  EXPECT_EQ(HeardCount("PlayerBus.ToggleEngine"), 1) << "a running engine is left alone";
}

TEST_F(Hud, TheBrakePedalAndTheTurnButtonsAreHeldAndReleased) {
  // Scheme 1 is needed here because the turn buttons are hidden in the other two.
  Build(1);
  // Pointers to members let one loop check a different flag in each round. Bus and flight
  // controller are separate objects, so each control must reach both of them on press and on
  // release.
  struct Case {
    Object* control;
    bool FakeBus::*busFlag;
    bool FakeFly::*flyFlag;
  };
  const Case cases[] = {{brakePedal, &FakeBus::reversePressed, &FakeFly::reversePressed},
                        {turnLeft, &FakeBus::isLeft, &FakeFly::isLeft},
                        {turnRight, &FakeBus::isRight, &FakeFly::isRight}};
  for (const Case& c : cases) {
    Object* control = c.control;
    SCOPED_TRACE(control->name());
    input->QueuePointerDown(0, Center(control));
    Frame();
    EXPECT_TRUE(busCtl->*c.busFlag);
    EXPECT_TRUE(fly->*c.flyFlag);
    input->QueuePointerUp(0, Center(control) + Vec2(300, 0));  // slid off: still released
    Frame();
    EXPECT_FALSE(busCtl->*c.busFlag);
    EXPECT_FALSE(fly->*c.flyFlag);
  }
}

TEST_F(Hud, StartStopEngineShowsWhetherTheEngineNowRuns) {
  Build(0);
  hud->StartStopEngine();
  EXPECT_TRUE(busCtl->EngineControl);
  EXPECT_EQ(hud->EngineSwitch->sprite, engineOn);
  hud->StartStopEngine();
  EXPECT_FALSE(busCtl->EngineControl);
  EXPECT_EQ(hud->EngineSwitch->sprite, engineOff);
  // With the engine stopped and unable to start, the press changes nothing, so the picture must
  // come from the engine's state afterwards and not simply flip.
  busCtl->canStart = false;
  hud->StartStopEngine();
  EXPECT_EQ(hud->EngineSwitch->sprite, engineOff);
}

// ---- gears -------------------------------------------------------------------------------

TEST_F(Hud, TheGearSliderSelectsReverseDriveOrNeither) {
  Build(0);
  UIImage* background = HudChild("Gears/Background")->GetComponent<UIImage>();
  const int soundsAtStart = HeardCount("Canvas.PlayGearSound");

  // A tap in the middle of the lever: reverse.
  busCtl->SolidBrake = true;
  busCtl->NeutralMode = true;
  // Press and release are queued for the same frame, and the tap must still count. The brake and
  // neutral flags were raised first so that the handler's clearing them can be seen.
  input->QueuePointerDown(0, Center(HudChild("Gears")));
  input->QueuePointerUp(0, Center(HudChild("Gears")));
  Frame();
  ASSERT_EQ(gears->value(), 1);
  EXPECT_TRUE(busCtl->Reversemode);
  EXPECT_FALSE(busCtl->Drivemode);
  EXPECT_FALSE(busCtl->SolidBrake) << "selecting a gear releases the breakdown's hard brake";
  EXPECT_FALSE(busCtl->NeutralMode);
  EXPECT_TRUE(Shown(hud->rearViewMirror));
  EXPECT_EQ(background->sprite, gearSprites[1]);
  EXPECT_EQ(HeardCount("Canvas.PlayGearSound"), soundsAtStart + 1);

  // Any other position is neither gear and changes nothing else.
  busCtl->SolidBrake = true;
  // Position 2 clears both gear flags and still plays the gear sound. The brake, the mirror and
  // the background picture keep what reverse left, so the picture stays at index 1.
  gears->SetValue(2);
  EXPECT_FALSE(busCtl->Reversemode);
  EXPECT_FALSE(busCtl->Drivemode);
  EXPECT_TRUE(busCtl->SolidBrake);
  EXPECT_TRUE(Shown(hud->rearViewMirror));
  EXPECT_EQ(background->sprite, gearSprites[1]);
  EXPECT_EQ(HeardCount("Canvas.PlayGearSound"), soundsAtStart + 2);

  // Back to drive by name, as the bus's SOS does: one handler run, one gear sound.
  ASSERT_TRUE(hud->CallOperation("ResetDriveGears", Value{}));
  // Moving the slider already runs the gear handler. If the reset ran it as well, the sound count
  // below would go up by two instead of one.
  EXPECT_EQ(gears->value(), 0);
  EXPECT_TRUE(busCtl->Drivemode);
  EXPECT_FALSE(busCtl->Reversemode);
  EXPECT_FALSE(busCtl->SolidBrake);
  EXPECT_FALSE(Shown(hud->rearViewMirror));
  EXPECT_EQ(background->sprite, gearSprites[3]);
  EXPECT_EQ(HeardCount("Canvas.PlayGearSound"), soundsAtStart + 3);

  // The argument is the slider position to go to, so 1 selects reverse; without an argument it is
  // drive.
  hud->ResetDriveGears(1);
  EXPECT_TRUE(busCtl->Reversemode);
}

// ---- lights and indicators ----------------------------------------------------------------

TEST_F(Hud, TheHeadlightButtonShowsTheBussLightsOnBothPanels) {
  Build(0);
  Object* lit = HudChild("DashBoard/HeadLight2/Lit");
  UIImage* button = HudChild("HeadLight")->GetComponent<UIImage>();
  hud->HeadLight();
  EXPECT_TRUE(busCtl->headlightStatus);
  EXPECT_EQ(button->sprite, headOn);
  EXPECT_TRUE(lit->activeSelf());
  hud->HeadLight();
  EXPECT_FALSE(busCtl->headlightStatus);
  EXPECT_EQ(button->sprite, headOff);
  EXPECT_FALSE(lit->activeSelf());
}

TEST_F(Hud, OneIndicatorAtATimeOnBothPanels) {
  Build(0);
  auto image = [](Toggle* t) { return t->GetComponent<UIImage>()->sprite; };

  right->SetIsOn(true);
  EXPECT_TRUE(busCtl->RightIndFlag);
  EXPECT_TRUE(right2->isOn()) << "the dashboard's twin follows";
  EXPECT_EQ(image(right), rightOn);
  // Switching one toggle sets its twin, whose own change runs the handler again. That second run
  // must not start another blink, and the two must not keep setting each other off.
  EXPECT_EQ(HeardCount("PlayerBus.RightIndOn"), 1) << "one blink cycle, though both twins ran the handler";

  // The left one from the dashboard takes over.
  left2->SetIsOn(true);
  EXPECT_TRUE(busCtl->LeftIndFlag);
  EXPECT_TRUE(left->isOn());
  EXPECT_EQ(image(left), leftOn);
  // Taking over means clearing the old side completely: the bus flag, both twins and the picture.
  // A flag left set would keep the right lamp blinking along with the left.
  EXPECT_FALSE(busCtl->RightIndFlag);
  EXPECT_FALSE(right->isOn());
  EXPECT_FALSE(right2->isOn());
  EXPECT_EQ(image(right), rightOff);
  EXPECT_EQ(HeardCount("PlayerBus.LeftIndOn"), 1);

  // The hazard lights switch both arrows off.
  hazard->SetIsOn(true);
  EXPECT_TRUE(busCtl->DblIndFlag);
  EXPECT_TRUE(hazard2->isOn());
  EXPECT_EQ(image(hazard), dblOn);
  EXPECT_FALSE(busCtl->LeftIndFlag);
  EXPECT_FALSE(left->isOn() || left2->isOn());
  EXPECT_EQ(image(left), leftOff);
  EXPECT_EQ(HeardCount("PlayerBus.DblIndOn"), 1);

  // Off from either panel.
  hazard2->SetIsOn(false);
  EXPECT_FALSE(busCtl->DblIndFlag);
  EXPECT_FALSE(hazard->isOn());
  EXPECT_EQ(image(hazard), dblOff);
  EXPECT_FALSE(busCtl->RightIndFlag || busCtl->LeftIndFlag);

  // A tap on the HUD toggle goes through the same binding.
  input->QueuePointerDown(0, Center(right->gameObject()));
  input->QueuePointerUp(0, Center(right->gameObject()));
  Frame();
  EXPECT_TRUE(busCtl->RightIndFlag);
  EXPECT_TRUE(right2->isOn());
  // The count is 2 for the whole test: one from the switch at the start and one from this tap,
  // again with no extra start from the twin.
  EXPECT_EQ(HeardCount("PlayerBus.RightIndOn"), 2);

  // Any other object passed to the handler does nothing.
  hud->SwapToggleSprite(HudChild("Horn"));
  hud->SwapToggleSprite(nullptr);
  EXPECT_TRUE(busCtl->RightIndFlag);
}

// ---- pause -------------------------------------------------------------------------------

TEST_F(Hud, TheBackKeyPausesOnceAfterAskingForAnAd) {
  Build(0);
  input->QueueKey("Escape", true);
  Frame();
  input->QueueKey("Escape", false);
  // The click is the last call heard, so the advert request counted on the next line came before
  // it.
  EXPECT_EQ(Heard().back(), "SceneHandler.PlayClickSound");
  EXPECT_EQ(HeardCount("AdManager.show_interstitial"), 1);
  EXPECT_TRUE(pause->activeSelf());
  EXPECT_FALSE(canvas->activeSelf()) << "the HUD hides behind the pause screen";
  EXPECT_EQ(engine.time().timeScale(), 0);

  // With the pause screen already up, the key does nothing here (even with the HUD shown).
  canvas->SetActive(true);
  // The canvas was shown again so that the HUD can react to the key at all; it is the visible
  // pause screen that must hold it back. This frame also lets the key's release be seen before the
  // second press.
  Frame();
  input->QueueKey("Escape", true);
  Frame();
  EXPECT_EQ(HeardCount("AdManager.show_interstitial"), 1);
  EXPECT_TRUE(canvas->activeSelf());
}

TEST_F(Hud, PauseWorksWithoutAnAdCoordinator) {
  Build(0);
  FakeAds::instance.reset();
  // Time is already slowed when the pause comes, so the pause must set the scale to 0 whatever it
  // was. With no coordinator the advert is skipped, but the click and the pause screen still
  // follow.
  engine.time().SetTimeScale(0.08f);  // the trainer was speaking
  hud->Pause();
  EXPECT_EQ(HeardCount("AdManager.show_interstitial"), 0);
  EXPECT_EQ(HeardCount("SceneHandler.PlayClickSound"), 1);
  EXPECT_TRUE(pause->activeSelf());
  EXPECT_EQ(engine.time().timeScale(), 0);
}

// ---- the small handlers ------------------------------------------------------------------

TEST_F(Hud, ThrottleSosAndRefuel) {
  Build(0);
  HudChild("Slider")->GetComponent<ks::Slider>()->SetValue(72);
  hud->Slider();
  EXPECT_FLOAT_EQ(fly->maxSpeed, 72);
  hud->S();
  EXPECT_EQ(HeardCount("PlayerBus.SOS_Function"), 1);
  // Refuelling sets the tank to 100 and does not add to it, otherwise -3 would end at 97.
  busCtl->fuel = -3;
  hud->FuleRefile();
  EXPECT_FLOAT_EQ(busCtl->fuel, 100);
  hud->DriveMode();
  EXPECT_TRUE(busCtl->Drivemode && !busCtl->Reversemode);
  hud->ReverseMode();
  EXPECT_TRUE(busCtl->Reversemode && !busCtl->Drivemode);
}

TEST_F(Hud, WithoutABusTheHandlersEndQuietly) {
  Build(0);
  engine.Destroy(bus);
  Frame();
  EXPECT_FALSE(hud->PlayerBus);
  // Each ends with one log line, never an escape from the engine's callbacks.
  std::string error;
  // The failure comes back as false with an error text that mentions what is missing. Calling by
  // name shows this, where a direct call would not give the test that text.
  EXPECT_FALSE(hud->CallOperation("race_pressed", Value{}, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  // Half a second takes in the first gauge refresh at 0.3 s. Its failure must not cancel the
  // repeating schedule, which is still pending afterwards.
  Run(0.5);  // the gauges' schedule meets the missing bus too, and the frames go on
  EXPECT_TRUE(hud->IsInvoking("UpdateInfo"));
}

}  // namespace
}  // namespace ks::hudtest
