// Fuel, health and breakdown: the once-a-second burn, the low-fuel warning, the smoke of the
// health bands, the breakdown panel for an empty tank and for a wreck, and the recovery
// operations the workshop and the cash/SOS flow call.
#include <cmath>

#include "engine/vehicle/vehicle.h"
#include "tests/game/vehicle/bus_fixture.h"

namespace ks::test {
namespace {

// Adds a way to bring the bus up to speed under its own power, for the cases that need it moving
// when it breaks down.
class BusBreakdown : public BusTest {
protected:
  // Holds the accelerator until the bus does at least `speed` m/s.
  void DriveUpTo(float speed) {
    bc->racePressed = true;
    // The limit of 1000 steps ends the loop even if the bus never reaches the speed; the test then
    // goes on at whatever speed it has.
    for (int i = 0; i < 1000 && ForwardSpeed() < speed; ++i) Step();
    bc->racePressed = false;
  }
};

TEST_F(BusBreakdown, FuelBurnsOnceASecondAtTheLastSpeedAlsoInPlaneMode) {
  Begin(100);
  bc->SetEnabled(false);  // plane mode: the speed is no longer recomputed
  // Written after the controller is disabled, so the value stays the same for every burn of the
  // run.
  bc->Speed = 3;
  std::vector<double> at;
  std::vector<float> drops;
  float last = bc->fuel;
  for (int i = 0; i < 175; ++i) {
    Step();
    // A burn is noticed only by the change in fuel, so the speed has to be other than zero for the
    // count to work.
    if (bc->fuel != last) {
      at.push_back(now());
      drops.push_back(last - bc->fuel);
      last = bc->fuel;
    }
  }
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 1.0, 1e-6);
  // At 3 m/s one burn takes 3 / 15 = 0.2.
  for (float d : drops) EXPECT_NEAR(d, 0.2f, 1e-5f) << "a fifteenth of a unit per m/s";
}

TEST_F(BusBreakdown, FuelHasNoFloor) {
  Begin(0.1f);
  bc->Speed = 2;
  bc->FuelCalculate();
  // The burn of 2 / 15, about 0.133, is more than the 0.1 in the tank and leaves about -0.033.
  EXPECT_NEAR(bc->fuel, 0.1f - 2.0f / 15, 1e-6f);
  EXPECT_LT(bc->fuel, 0);
}

TEST_F(BusBreakdown, AnEmptyTankStopsTheBusBehindOnePanel) {
  Begin(0.3f);
  DriveUpTo(4);
  // The next burn empties the tank.
  for (int i = 0; i < 60 && bc->fuel > 0; ++i) Step();
  ASSERT_LE(bc->fuel, 0);
  // One more step gives the bus time to react, in case the burn came after it had looked at the
  // tank.
  Step();
  ASSERT_EQ(Panels().size(), 1u);
  EXPECT_TRUE(PanelMessage(Panels()[0], 0)) << "the empty-tank message";
  EXPECT_FALSE(PanelMessage(Panels()[0], 1));
  EXPECT_TRUE(Bus_Control::DamagePanelShown);
  EXPECT_TRUE(bc->SolidBrake);
  EXPECT_EQ(bc->inputY, 0);
  EXPECT_FALSE(bc->EngineControl);
  EXPECT_EQ(ear.Count("PlayerBus", "PlayFailSound"), 1);
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineOff"), 1);
  // With the tank empty the panel takes the place of the low-fuel warning.
  EXPECT_FALSE(LowFuelWarning()->activeSelf());

  // The hard brake holds the bus; the panel stays the only one; the key is refused.
  Seconds(6);
  EXPECT_EQ(bc->Speed, 0);
  EXPECT_TRUE(bc->Parked);
  EXPECT_EQ(vc->maxBrakeForce, 200000);
  EXPECT_EQ(Panels().size(), 1u);
  EXPECT_EQ(ear.Count("PlayerBus", "PlayFailSound"), 1);
  EXPECT_GT(ear.Count("Canvas", "UpdateGraphics"), 250) << "the engine switch is refreshed every step";
  EXPECT_EQ(ear.Count("PlayerBus", "StopLargeScream"), 0) << "nothing cuts the fail sound";
  bc->ToggleEngine();
  EXPECT_FALSE(bc->EngineControl);
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineOnOff"), 1);

  // Paid refuel: the panel's owner clears the flag; a full tank raises no new panel.
  bc->Fuel_Reset();
  EXPECT_EQ(bc->fuel, 100);
  // The test plays the panel's owner and clears the flag by hand. The old panel object is left in
  // the scene, so a count of one below means that no second one was made.
  Bus_Control::DamagePanelShown = false;
  Step(5);
  EXPECT_EQ(Panels().size(), 1u);
  bc->ToggleEngine();
  EXPECT_TRUE(bc->EngineControl);
}

TEST_F(BusBreakdown, ARepairInProgressHoldsThePanelBack) {
  Build(0);
  // The tagged object is in the scene before the first step; otherwise the breakdown could raise
  // its panel ahead of it.
  engine.CreateObject("RepairAnimation")->SetTag("Repairing");
  Step(20);
  EXPECT_TRUE(Panels().empty());
  EXPECT_FALSE(Bus_Control::DamagePanelShown);
  EXPECT_FALSE(bc->SolidBrake);

  engine.Destroy(engine.FindWithTag("Repairing"));
  // Two steps leave time for the object to go and for the bus to find the repair over.
  Step(2);
  EXPECT_EQ(Panels().size(), 1u);
}

TEST_F(BusBreakdown, AClearedFlagWithTheTankStillEmptyRaisesANewPanel) {
  Begin(0);
  ASSERT_EQ(Panels().size(), 1u);
  // The first panel is destroyed, so the one counted below has to be a new one.
  engine.Destroy(Panels()[0]);
  Bus_Control::DamagePanelShown = false;
  Step(2);
  EXPECT_EQ(Panels().size(), 1u);
  EXPECT_TRUE(Bus_Control::DamagePanelShown);
}

// The fuel in a tank of 100, and whether the low-fuel warning should show.
struct FuelCase {
  float fuel;
  bool warning;
};

class BusLowFuel : public BusTest, public ::testing::WithParamInterface<FuelCase> {};

TEST_P(BusLowFuel, WarningShowsAtAQuarterTankOrLess) {
  Begin(GetParam().fuel, 100);
  EXPECT_EQ(LowFuelWarning()->activeSelf(), GetParam().warning);
  EXPECT_EQ(Panels().size(), GetParam().fuel <= 0 ? 1u : 0u);
}

// 25 of 100 is exactly a quarter and still warns, while 25.1 does not. At 0 the warning is off
// again because the breakdown panel is up.
INSTANTIATE_TEST_SUITE_P(Levels, BusLowFuel,
                         ::testing::Values(FuelCase{25, true}, FuelCase{25.1f, false}, FuelCase{1, true}, FuelCase{100, false},
                                           FuelCase{0, false}));

TEST_F(BusBreakdown, TheWarningFollowsTheTankBothWays) {
  Begin(50, 100);
  EXPECT_FALSE(LowFuelWarning()->activeSelf());
  bc->fuel = 20;
  Step();
  EXPECT_TRUE(LowFuelWarning()->activeSelf());
  bc->fuel = 80;  // refuelled at a station
  Step();
  EXPECT_FALSE(LowFuelWarning()->activeSelf());
}

// The health, the stage and level it is looked at in, and which smoke objects should show.
struct HealthCase {
  int health;
  int stage, level;
  bool smoke1, smoke2, smoke3;
};

class BusHealthBands : public BusTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(BusHealthBands, ShowTheirSmoke) {
  const HealthCase& c = GetParam();
  Begin();
  // Set after Begin, so the step below sees this stage and level whatever the set-up left there.
  SceneHandler::CurrentStage = c.stage;
  SceneHandler::CurrentLevel = c.level;
  // From every smoke showing, so that each band also shows what it hides.
  for (Ref<Object>* s : {&bc->Smoke1, &bc->Smoke2, &bc->Smoke3}) (*s)->SetActive(true);
  bc->Health = c.health;
  Step();
  EXPECT_EQ(bc->Smoke1->activeSelf(), c.smoke1);
  EXPECT_EQ(bc->Smoke2->activeSelf(), c.smoke2);
  EXPECT_EQ(bc->Smoke3->activeSelf(), c.smoke3);
}

// Above 60 nothing shows; from 60 down the first smoke shows, from 40 down the second joins it,
// and at 0 or less only the third is left. Stage 0, level 7 hides the first two even at health 1
// but still shows the third at 0. Level 6 of that stage follows the ordinary bands, which pins the
// exception to level 7.
INSTANTIATE_TEST_SUITE_P(Bands, BusHealthBands,
                         ::testing::Values(HealthCase{61, 1, 0, false, false, false}, HealthCase{60, 1, 0, true, false, false},
                                           HealthCase{41, 1, 0, true, false, false}, HealthCase{40, 1, 0, true, true, false},
                                           HealthCase{1, 1, 0, true, true, false}, HealthCase{0, 1, 0, false, false, true},
                                           HealthCase{-10, 1, 0, false, false, true}, HealthCase{60, 0, 7, false, false, false},
                                           HealthCase{1, 0, 7, false, false, false}, HealthCase{0, 0, 7, false, false, true},
                                           HealthCase{40, 0, 6, true, true, false}));

TEST_F(BusBreakdown, AWreckScreamsStopsTheBusAndShowsTheWreckMessage) {
  Begin();
  DriveUpTo(5);
  bc->Health = 0;  // as a crash landing leaves it
  Step();
  ASSERT_EQ(Panels().size(), 1u);
  EXPECT_FALSE(PanelMessage(Panels()[0], 0));
  EXPECT_TRUE(PanelMessage(Panels()[0], 1)) << "the wreck message";
  EXPECT_TRUE(bc->Smoke3->activeSelf());
  EXPECT_EQ(ear.Count("PlayerBus", "PlayLargeScream"), 1);
  EXPECT_EQ(ear.Count("PlayerBus", "PlayFailSound"), 1);
  EXPECT_FALSE(bc->EngineControl);
  EXPECT_TRUE(bc->SolidBrake);

  Seconds(5);
  EXPECT_EQ(bc->Speed, 0) << "the hard brake stopped it";
  EXPECT_EQ(Panels().size(), 1u);
  // Five seconds on, the count is still one: the scream begins with the wreck and is not repeated
  // while it lasts.
  EXPECT_EQ(ear.Count("PlayerBus", "PlayLargeScream"), 1);
  bc->ToggleEngine();
  EXPECT_FALSE(bc->EngineControl) << "no start while wrecked";

  // Recovery: health back, scream and wreck smoke gone, drive selected, the engine starts.
  bc->SOS_Function();
  Step();
  EXPECT_EQ(bc->Health, 100);
  EXPECT_EQ(ear.Count("PlayerBus", "StopLargeScream"), 1);
  EXPECT_FALSE(bc->Smoke3->activeSelf());
  EXPECT_FALSE(bc->SolidBrake) << "the HUD's gear reset releases the hard brake";
  EXPECT_TRUE(bc->Drivemode);
  EXPECT_EQ(ear.Count("Canvas", "ResetDriveGears"), 1);
  Step(10);
  EXPECT_EQ(ear.Count("PlayerBus", "StopLargeScream"), 1) << "stopped once, not every step";
  bc->ToggleEngine();
  EXPECT_TRUE(bc->EngineControl);
}

// The bus before an SOS and the health and fuel expected after it; the name becomes part of the
// test's name.
struct SosCase {
  const char* name;
  int health;
  float fuel;
  bool engineOn;
  int healthAfter;
  float fuelAfter;
};

class BusSos : public BusTest, public ::testing::WithParamInterface<SosCase> {};

TEST_P(BusSos, PutsTheBusBackOnItsWheels) {
  const SosCase& c = GetParam();
  Begin(c.fuel, 100, c.health);
  // An empty or wrecked bus may already have its engine off after Begin, so the key is used only
  // on a running one. The assertion then makes sure that the case starts as listed.
  if (!c.engineOn && bc->EngineControl) bc->Enginekey(false);
  ASSERT_EQ(bc->EngineControl, c.engineOn);
  // Both flags are raised by hand, so the checks below show that the SOS itself clears them.
  SceneHandler::FuelRefill = SceneHandler::HealthRefill = true;
  // Drops the calls heard during the set-up, so the counts below belong to the SOS alone.
  ear.Clear();
  bus->SetEulerAngles({5, 90, 40});  // pitched, heading east, on its side
  const Vec3 at = bus->position();

  bc->SOS_Function();
  EXPECT_EQ(bc->Health, c.healthAfter);
  EXPECT_FLOAT_EQ(bc->fuel, c.fuelAfter);
  EXPECT_NEAR(bus->position().y, at.y + 3, 1e-4f);
  // Only the roll is levelled: the pitch of 5 and the heading of 90 stay, while the roll of 40
  // becomes 0.
  const Vec3 e = bus->eulerAngles();
  EXPECT_NEAR(e.x, 5, 1e-3f);
  EXPECT_NEAR(e.y, 90, 1e-3f);
  EXPECT_NEAR(e.z, 0, 1e-3f);
  EXPECT_FALSE(SceneHandler::FuelRefill);
  EXPECT_FALSE(SceneHandler::HealthRefill);
  EXPECT_EQ(bc->EngineControl, c.engineOn) << "a running engine is left running";
  // A bus whose engine was off gets the engine-off sound and the gear reset once each; a running
  // one gets neither.
  EXPECT_EQ(ear.Count("Canvas", "PlayEngineOff"), c.engineOn ? 0 : 1);
  EXPECT_EQ(ear.Count("Canvas", "ResetDriveGears"), c.engineOn ? 0 : 1);
  EXPECT_FALSE(bus->Find("Collider")->activeSelf());
}

// Health under 100 is raised to 100 and more is kept: 30 becomes 100, 200 stays. Low fuel is
// raised to 40 of 100: 0 and 10 become 40, while 50, 60 and 70 stay. The cases do not settle where
// between 10 and 50 the raise stops.
INSTANTIATE_TEST_SUITE_P(Cases, BusSos,
                         ::testing::Values(SosCase{"HighHealthKept", 200, 50, true, 200, 50},
                                           SosCase{"LowHealthRaised", 30, 50, true, 100, 50},
                                           SosCase{"TenPercentFuelRaised", 100, 10, true, 100, 40},
                                           SosCase{"SixtyPercentFuelKept", 100, 60, true, 100, 60},
                                           SosCase{"EmptyTankEngineOff", 100, 0, false, 100, 40},
                                           SosCase{"WreckedEngineOff", 0, 70, false, 100, 70}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusBreakdown, AfterTheSosTheBodyColliderIsOffForFiveSeconds) {
  Begin();
  bc->SOS_Function();
  const double at = now();
  while (!bus->Find("Collider")->activeSelf() && now() < at + 10) Step();
  // Had the collider stayed off, the loop would have given up after about 10 s and this check
  // would fail.
  EXPECT_NEAR(now() - at, 5.0, 1e-6);
}

TEST_F(BusBreakdown, AfterTheSosTheBusLandsOnItsWheelsAndDrivesOn) {
  // Without the body collider only the wheels carry a 13.5 t bus dropped 3 m: the kit's
  // bump stop must catch it at the end of the suspension travel.
  Begin();
  bc->SOS_Function();
  // Seven seconds cover the five without the body collider and two more with it back on.
  Seconds(7);
  EXPECT_NEAR(bus->position().y, 0, 0.2f) << "fell back onto its wheels";
  // The product of the two up directions is the cosine of the tilt: 0.99 allows about 8 degrees,
  // and the upper bound leaves room for rounding just above 1.
  EXPECT_LT(glm::dot(bus->up(), Vec3(0, 1, 0)), 1.0001f);
  EXPECT_GT(glm::dot(bus->up(), Vec3(0, 1, 0)), 0.99f);
  const float z = bus->position().z;
  bc->racePressed = true;
  Seconds(3);
  EXPECT_GT(bus->position().z, z + 2) << "drives on";
}

TEST_F(BusBreakdown, ASecondSosGetsTheWholeGraceTime) {
  Begin();
  bc->SOS_Function();
  Seconds(3);
  bc->SOS_Function();
  Seconds(3);
  // Six seconds after the first SOS its own five would be over, yet the collider is still off. The
  // second SOS came at 3 s, so its time ends at 3 + 5 = 8 s, and the check at 8.1 s finds the
  // collider on.
  EXPECT_FALSE(bus->Find("Collider")->activeSelf());
  Seconds(2.1);
  EXPECT_TRUE(bus->Find("Collider")->activeSelf());
}

// The fuel at the moment of the call, the animation object expected in the scene, and whether the
// refuel flag is the one raised.
struct AnimCase {
  float fuel;
  const char* anim;
  bool fuelRefill;
};

class BusSosAnimation : public BusTest, public ::testing::WithParamInterface<AnimCase> {};

TEST_P(BusSosAnimation, PicksRefuelForAnEmptyTankElseRepair) {
  Begin(50);
  // Written after Begin and with no step before the call, so the empty tank does not first bring
  // on a breakdown.
  bc->fuel = GetParam().fuel;
  bc->SOS_AnimationRun();
  EXPECT_NE(engine.Find(GetParam().anim), nullptr);
  EXPECT_EQ(SceneHandler::FuelRefill, GetParam().fuelRefill);
  // Exactly one of the two flags is raised, never both.
  EXPECT_EQ(SceneHandler::HealthRefill, !GetParam().fuelRefill);
}

// The line lies at zero: -0.4 and 0 pick the refuel, while 0.1 is enough for the repair.
INSTANTIATE_TEST_SUITE_P(Tanks, BusSosAnimation,
                         ::testing::Values(AnimCase{-0.4f, "FuelAnim", true}, AnimCase{0, "FuelAnim", true},
                                           AnimCase{0.1f, "HealthAnim", false}));

TEST_F(BusBreakdown, ACrashWhileDrivingDentsTheBodyAndTheWorkshopRepairsIt) {
  Begin();
  Object* wall = engine.CreateObject("Wall");
  // At 4 m high around y = 2 the wall reaches from 0 to 4, and its near face is at 40 - 0.5 = 39.5
  // along z.
  wall->SetPosition({0, 2, 40});
  wall->AddComponent<BoxCollider>()->SetSize({20, 4, 1});
  auto* damage = bus->GetComponent<VehicleDamage>();
  bc->racePressed = true;
  // The loop ends at the first dent or after 1500 steps; the assertion below tells the two apart.
  for (int i = 0; i < 1500 && !damage->damaged(); ++i) Step();
  bc->racePressed = false;
  ASSERT_TRUE(damage->damaged());
  // The impact gets 20 more steps to play out before health is looked at.
  Step(20);
  // Driving into things costs passenger satisfaction (the camera shake counts it), not health.
  EXPECT_EQ(bc->Health, 100);

  // Lowered by hand, as the crash left health alone, so that HealthRegain has both health and
  // dents to restore.
  bc->Health = 70;
  bc->HealthRegain();
  EXPECT_FALSE(damage->damaged());
  EXPECT_EQ(bc->Health, 100);
}

}  // namespace
}  // namespace ks::test
