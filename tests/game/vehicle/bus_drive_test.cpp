// The bus controller on the kit's city bus: start-up and the engine key, driving forward and
// backwards through the gears, what the pedals do to the brakes, the steering schemes, and
// the speed the rest of the game reads.
#include <cmath>

#include "engine/core/log.h"
#include "engine/vehicle/vehicle.h"
#include "tests/game/vehicle/bus_fixture.h"

namespace ks::test {
namespace {

// Pedals and gears are worked by writing the controller's public flags directly, so each helper
// leaves a known state behind. Both pedal helpers release their pedal before returning, and the
// shift helpers leave exactly one gear flag set.
class BusDriving : public BusTest {
protected:
  // Holds the accelerator for `seconds`.
  void Accelerate(double seconds) {
    bc->racePressed = true;
    Seconds(seconds);
    bc->racePressed = false;
  }
  // Holds the brake pedal until the bus stands (at most `limit` seconds).
  void BrakeToStop(double limit = 10) {
    // The brake pedal works only with a gear selected: the BrakeWithoutGearReleases row below
    // shows the handbrake let go when neither flag is set.
    bc->reversePressed = true;
    // The limit is in game time, so a bus that never stops cannot hang the test. Running out of
    // time is not reported here, so a caller that depends on the stop has to check the speed
    // itself.
    const double until = now() + limit;
    while (std::abs(ForwardSpeed()) > 0.05f && now() < until) Step();
    // Ten more frames, 0.2 s, with the pedal still down let the last movement die out before the
    // brake is released.
    Step(10);
    bc->reversePressed = false;
  }
  void ShiftToReverse() {
    // The two gears are separate flags, so both must be written. Setting one alone could leave the
    // bus in both gears, and clearing both means no gear at all.
    bc->Reversemode = true;
    bc->Drivemode = false;
  }
  void ShiftToDrive() {
    bc->Reversemode = false;
    bc->Drivemode = true;
  }
};

TEST_F(BusDriving, StartUpStartsTheEngineWithTheLampsAndJetsOff) {
  Begin();
  EXPECT_TRUE(bc->bus);
  EXPECT_TRUE(bc->EngineControl);
  EXPECT_TRUE(bc->controls);
  EXPECT_TRUE(bus->Find("Audio")->activeSelf());
  EXPECT_TRUE(bus->GetComponent<VehicleEngineAudio>()->enabled());
  EXPECT_TRUE(vc->engineRunning);
  // Begin has run 101 frames by now, so a count of one also shows that the start sound is not
  // repeated every frame.
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineStart1"), 1);
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineOnOff"), 0);
  // The fixture creates these lamps and both jets switched on, so finding them off proves that the
  // start-up turned them off.
  for (const char* lamp : {"ReverseLight", "Brake", "Head", "RightInd", "LeftInd"}) EXPECT_FALSE(LampOn(lamp)) << lamp;
  EXPECT_FALSE(bc->jet1->activeSelf());
  EXPECT_FALSE(bc->jet2->activeSelf());

  // What it found in the scene.
  EXPECT_EQ(bc->vehicle.get(), in);
  EXPECT_EQ(bc->MainCanvas.get(), canvas);
  EXPECT_EQ(bc->Steering.get(), wheel);
  EXPECT_EQ(bc->DashboardImage.get(), canvas->Find("DashBoard"));
  EXPECT_EQ(bc->RightIndImage.get(), canvas->Find("DashBoard/RightIndicator2"));
  ASSERT_TRUE(bc->anim1);
  EXPECT_EQ(bc->anim1->gameObject()->name(), "Wing_Right");
  ASSERT_TRUE(bc->anim2);
  EXPECT_EQ(bc->anim2->gameObject()->name(), "Wing_Left");
  EXPECT_TRUE(bc->IsInvoking("FuelCalculate"));
  EXPECT_FALSE(Bus_Control::DamagePanelShown);
}

TEST_F(BusDriving, EnablingMarksTheBusInBoundAndKeepsOneTakeOffMarker) {
  Begin();
  EXPECT_TRUE(Bus_Control::BusInBound);
  ASSERT_TRUE(bc->BusPositionBeforeTakeOff);
  Object* first = bc->BusPositionBeforeTakeOff.get();

  // The static flag is cleared by hand so that the true value expected below can only come from
  // enabling the component again.
  Bus_Control::BusInBound = false;
  bc->SetEnabled(false);  // take-off
  bc->SetEnabled(true);   // landing
  Step();
  EXPECT_TRUE(Bus_Control::BusInBound);
  ASSERT_TRUE(bc->BusPositionBeforeTakeOff);
  EXPECT_NE(bc->BusPositionBeforeTakeOff.get(), first);
  // The marker is a root object of the scene, not a child of the bus, so leftovers are looked for
  // among the engine's roots.
  int markers = 0;
  for (Object* r : engine.roots()) markers += r->name() == "BusPositionBeforeTakeOff";
  EXPECT_EQ(markers, 1) << "each landing replaces the marker instead of piling them up";
}

// Each row spoils one condition for starting and keeps the other two good. `why` becomes part of
// the test name, so it must be unique and made of letters, digits or underscores.
struct RefusedStart {
  const char* why;
  float fuel;
  int health;
  bool pause;
};

class BusRefusedStart : public BusTest, public ::testing::WithParamInterface<RefusedStart> {};

TEST_P(BusRefusedStart, OnlyTheRefusalSoundPlays) {
  const RefusedStart& c = GetParam();
  // Build is used here instead of Begin, because the pause flag has to be set before the first
  // frame runs the start-up.
  Build(c.fuel, 100, c.health);
  bc->SystemPause = c.pause;
  Step(5);
  EXPECT_FALSE(bc->EngineControl);
  EXPECT_FALSE(bc->controls);
  EXPECT_FALSE(bus->Find("Audio")->activeSelf());
  EXPECT_FALSE(bus->GetComponent<VehicleEngineAudio>()->enabled());
  // Five frames have passed, so one refusal sound means the start is tried once and not on every
  // frame. PlayEngineOff stays at zero because no engine was running to be stopped.
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineOnOff"), 1);
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineStart1"), 0);
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineOff"), 0);

  // The key refuses again for as long as the reason lasts.
  bc->ToggleEngine();
  EXPECT_FALSE(bc->EngineControl);
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineOnOff"), 2);
}

INSTANTIATE_TEST_SUITE_P(Reasons, BusRefusedStart,
                         ::testing::Values(RefusedStart{"EmptyTank", 0, 100, false}, RefusedStart{"Wrecked", 50, 0, false},
                                           RefusedStart{"SystemPause", 50, 100, true}),
                         [](const auto& info) { return std::string(info.param.why); });

TEST_F(BusDriving, DrivesForwardThenBackwardsThenForwardAgain) {
  Begin();
  // The bus is built at the origin without rotation, so distance driven forward shows up as growth
  // in world z.
  const float z0 = bus->position().z;
  Accelerate(4);
  EXPECT_GT(ForwardSpeed(), 2.0f);
  EXPECT_GT(bus->position().z, z0 + 3);
  EXPECT_EQ(in->reverse, 0.0f);
  EXPECT_FALSE(LampOn("ReverseLight"));
  BrakeToStop();
  EXPECT_NEAR(ForwardSpeed(), 0, 0.1f);

  ShiftToReverse();
  // A new reference is taken after each stop, because the bus rolls on while braking and the
  // earlier value would count that distance too.
  const float z1 = bus->position().z;
  Accelerate(4);
  EXPECT_LT(ForwardSpeed(), -1.0f);
  EXPECT_LT(bus->position().z, z1 - 2);
  EXPECT_TRUE(LampOn("ReverseLight"));
  BrakeToStop();

  ShiftToDrive();
  const float z2 = bus->position().z;
  Accelerate(4);
  Step();
  EXPECT_GT(ForwardSpeed(), 2.0f);
  EXPECT_GT(bus->position().z, z2 + 3);
  EXPECT_FALSE(LampOn("ReverseLight"));
  EXPECT_LT(bc->fuel, 100.0f) << "driving burns fuel";
}

TEST_F(BusDriving, ShiftingWithTheAcceleratorHeldDrivesTheNewGear) {
  Begin();
  bc->racePressed = true;
  Seconds(3);
  ASSERT_GT(ForwardSpeed(), 2.0f);
  ShiftToReverse();  // the pedal stays down
  // Twelve seconds cover both halves of the manoeuvre: losing the forward speed gained in three
  // seconds, then gathering speed backwards.
  Seconds(12);
  EXPECT_EQ(in->forward, 0.0f);
  EXPECT_EQ(in->reverse, 1.0f);
  EXPECT_LT(ForwardSpeed(), -0.5f) << "reverse brakes the bus and then backs it";

  // Neither gear: nothing drives, whatever the pedal.
  bc->Reversemode = false;
  // ShiftToReverse already cleared Drivemode, so with Reversemode off as well neither gear is set,
  // while the accelerator is still held from the start of the test.
  Step();
  EXPECT_EQ(in->forward, 0.0f);
  EXPECT_EQ(in->reverse, 0.0f);
}

TEST_F(BusDriving, AStoppedEngineDrivesNothingEvenWithThrottleLeft) {
  Begin();
  bc->racePressed = true;
  Seconds(4);
  const float speed = ForwardSpeed();
  ASSERT_GT(speed, 2.0f);
  bc->ToggleEngine();  // the pedal is still held
  EXPECT_FALSE(bc->EngineControl);
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineOff"), 1);
  EXPECT_FALSE(bus->Find("Audio")->activeSelf());
  Seconds(4);
  // The pedal is held during these four seconds, so zero throttle comes from the stopped engine
  // and not from a released pedal. The bus only has to be slower than before, not standing.
  EXPECT_EQ(vc->throttle, 0.0f);
  EXPECT_LT(ForwardSpeed(), speed);
  bc->racePressed = false;

  bc->ToggleEngine();
  EXPECT_TRUE(bc->EngineControl);
  EXPECT_TRUE(vc->engineRunning);
  // The count covers the whole test: one start from Begin and one from this second use of the key.
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineStart1"), 2);
}

// One physics step of the pedal logic from a known handbrake value (0.5 shows "unchanged").
struct PedalCase {
  const char* name;
  // `engineOn` is written to the controller's `controls` flag, and `solid` to SolidBrake. The
  // engine itself has been started by Begin in every row.
  bool engineOn, solid, accelerator, brake, drive, reverse;
  bool lampBefore;
  float maxBrake, handbrake;
  bool lampAfter;
  float inputY;  // from 0.5
};

class BusPedals : public BusTest, public ::testing::WithParamInterface<PedalCase> {};

// Begin comes first so that the start-up cannot overwrite the values set here. Then exactly one
// step runs, because handbrake and inputY start at 0.5 and a result of 0.5 means that the step
// left them alone.
TEST_P(BusPedals, SetBrakesAndLamp) {
  const PedalCase& c = GetParam();
  Begin();
  bc->controls = c.engineOn;
  bc->SolidBrake = c.solid;
  bc->racePressed = c.accelerator;
  bc->reversePressed = c.brake;
  bc->Drivemode = c.drive;
  bc->Reversemode = c.reverse;
  bc->Brake1->SetActive(c.lampBefore);
  bc->inputY = 0.5f;
  in->handbrake = 0.5f;
  Step();
  EXPECT_EQ(vc->maxBrakeForce, c.maxBrake);
  EXPECT_EQ(in->handbrake, c.handbrake);
  EXPECT_EQ(LampOn("Brake"), c.lampAfter);
  EXPECT_FLOAT_EQ(bc->inputY, c.inputY);
  if (c.solid) {
    EXPECT_TRUE(bc->Parked);
  }
}

// The brake force is 80000 with the controls on and 30000 with them off, and the hard hold raises
// it to 200000 in both states. In BrakeInDrive the handbrake goes from 0.5 to 1 and the lamp
// lights, while inputY stays at 0.5. In AcceleratorBesideBrakeKeepsHold handbrake and lamp keep
// their values and only inputY moves, from 0.5 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BusPedals,
    ::testing::Values(
        //       name                 on     solid  accel  brake  drive  rev    lamp   force   hb    lamp  inputY
        PedalCase{"NoPedal", true, false, false, false, true, false, true, 80000, 0, false, 0},
        PedalCase{"BrakeInDrive", true, false, false, true, true, false, false, 80000, 1, true, 0.5f},
        PedalCase{"BrakeInReverse", true, false, false, true, false, true, false, 80000, 1, true, 0.5f},
        PedalCase{"BrakeWithoutGearReleases", true, false, false, true, false, false, true, 80000, 0, false, 0},
        PedalCase{"AcceleratorReleasesHandbrake", true, false, true, false, true, false, false, 80000, 0, false, 1},
        PedalCase{"AcceleratorBesideBrakeKeepsHold", true, false, true, true, true, false, true, 80000, 0.5f, true, 1},
        PedalCase{"HardHold", true, true, true, false, true, false, true, 200000, 1, false, 0.5f},
        PedalCase{"EngineOffBrake", false, false, false, true, true, false, false, 30000, 1, false, 0.5f},
        PedalCase{"EngineOffNoPedal", false, false, false, false, true, false, false, 30000, 0, false, 0.5f},
        PedalCase{"EngineOffHardHold", false, true, false, false, true, false, true, 200000, 1, false, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

struct SteerCase {
  const char* name;
  int scheme;  // 0 wheel, 1 buttons, 2 tilt
  bool left, right;
  float tiltX, wheelAngle;
  float steering;
};

class BusSteering : public BusTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(BusSteering, WritesTheSchemesSteering) {
  const SteerCase& c = GetParam();
  Begin();
  // All three flags are written so that exactly one scheme is active; Build leaves the wheel
  // selected, which would otherwise stay on beside the buttons or the tilt.
  bc->SteeringControl = c.scheme == 0;
  bc->mobilecontrol = c.scheme == 1;
  bc->AccelerometerControl = c.scheme == 2;
  bc->isLeft = c.left;
  bc->isRight = c.right;
  input->SetAcceleration({c.tiltX, 0, -1});
  wheel->wheelAngle = c.wheelAngle;
  Step();  // a 20 ms step reaches the buttons' target at once
  EXPECT_FLOAT_EQ(in->steering, c.steering);
  EXPECT_FLOAT_EQ(bc->inputX, c.steering);
}

INSTANTIATE_TEST_SUITE_P(Schemes, BusSteering,
                         ::testing::Values(SteerCase{"ButtonLeft", 1, true, false, 0, 0, -1},
                                           SteerCase{"ButtonRight", 1, false, true, 0, 0, 1},
                                           SteerCase{"LeftWinsOverRight", 1, true, true, 0, 0, -1},
                                           SteerCase{"NoButton", 1, false, false, 0, 0, 0},
                                           SteerCase{"TiltUnderASixthG", 2, false, false, 0.16f, 0, 0},
                                           SteerCase{"TiltPointTwo", 2, false, false, 0.2f, 0, 1},
                                           SteerCase{"TiltMinusPointFour", 2, false, false, -0.4f, 0, -2},
                                           SteerCase{"WheelHalfRight", 0, false, false, 0, 100, 0.5f},
                                           SteerCase{"WheelFullLeft", 0, false, false, 0, -200, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusDriving, TiltOfTwoStillSteersTheBusRight) {
  Begin();
  bc->SteeringControl = false;
  bc->AccelerometerControl = true;
  // A tilt of 0.4 produces a steering value of 2, past full lock in the other schemes. The bus
  // starts at x = 0 facing along z, so a positive x at the end means it turned right.
  input->SetAcceleration({0.4f, 0, -1});
  Accelerate(6);
  EXPECT_GT(bus->position().x, 0.5f) << "positive steering turns right";
}

TEST_F(BusDriving, WithoutHudOrSoundPlayersTheBusStillDrivesAndSaysSoOnce) {
  Build();
  // The objects are switched off before the first frame, so the start-up already has to cope
  // without them. Clearing the log then keeps messages from the scene building out of the counts.
  for (Object* o : {canvas, sceneHandler, notices}) o->SetActive(false);
  Log::Clear();
  Step();
  EXPECT_TRUE(bc->EngineControl);
  const float z0 = bus->position().z;
  Accelerate(3);
  EXPECT_GT(bus->position().z, z0 + 2);
  ShiftToReverse();
  bc->fuel = 0;  // a breakdown calls the HUD every step
  // Three seconds are 150 frames, so a single UpdateGraphics line shows that the message is held
  // back after its first appearance.
  Seconds(3);
  int lines = 0;
  for (const Log::Line& l : Log::Lines()) lines += l.text.find("SoundManager.PlayEngineStart1") != std::string::npos;
  EXPECT_EQ(lines, 1);
  lines = 0;
  for (const Log::Line& l : Log::Lines()) lines += l.text.find("CanvasControlls.UpdateGraphics") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// Speed is the size of the velocity with the fraction cut off, so 2.9 gives 2 and -1.5 gives 1.
// The bus counts as parked in the rows where that whole number is 0, which includes 0.9.
struct SpeedCase {
  float velocity;
  float speed;
  bool parked;
};

class BusSpeed : public BusTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(BusSpeed, IsTheWholeMetresPerSecond) {
  Begin();
  rb->SetVelocity({0, 0, GetParam().velocity});
  Step();
  EXPECT_EQ(bc->Speed, GetParam().speed);
  EXPECT_EQ(bc->Parked, GetParam().parked);
}

TEST_F(BusDriving, WithoutTheKitsInputSpeedAndParkedAreStillKept) {
  Begin();
  // The input is destroyed only after Begin, so the controller has found it and then loses it in
  // the middle of play. The fixture's `in` must not be used after this.
  engine.Destroy(static_cast<Component*>(in));
  Step();
  ASSERT_FALSE(bc->vehicle);
  // The fast case sits between two slow ones, so Parked has to change in both directions.
  for (const SpeedCase& c : {SpeedCase{0.5f, 0, true}, SpeedCase{2.9f, 2, false}, SpeedCase{0.2f, 0, true}}) {
    rb->SetVelocity({0, 0, c.velocity});
    Step();
    EXPECT_EQ(bc->Speed, c.speed) << c.velocity;
    EXPECT_EQ(bc->Parked, c.parked) << c.velocity;
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, BusSpeed,
                         ::testing::Values(SpeedCase{2.9f, 2, false}, SpeedCase{0.9f, 0, true}, SpeedCase{-1.5f, 1, false},
                                           SpeedCase{12.5f, 12, false}));

}  // namespace
}  // namespace ks::test
