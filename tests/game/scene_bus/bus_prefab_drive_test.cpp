// The bus prefab played: it starts its engine, drives off, reverses and brakes through the
// Bus_Control flags the HUD sets, its lamps follow the pedals, gear and buttons, its wheels turn
// with the kit's, its wings fold out and back, its smoke shows the health, and after an SOS it
// lands on its wheels and drives on.
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/anim/animator.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_engine_audio.h"
#include "game/vehicle/canvas_controlls.h"
#include "tests/game/scene_bus/bus_scene_fixture.h"

namespace ks::test {
namespace {

class BusDrives : public BusScene {
protected:
  void SetUp() override {
    Level();
    ASSERT_NE(MakeBus(), nullptr);
    Seconds(2);  // start-up, then settling on the springs
  }
  float Forward() const { return vc->forwardSpeed; }
};

TEST_F(BusDrives, StartsItsEngineAndStandsOnItsWheels) {
  EXPECT_TRUE(bc->EngineControl);
  EXPECT_TRUE(bc->controls);
  EXPECT_TRUE(bus->Find("Audio")->activeSelf());
  EXPECT_TRUE(bus->GetComponent<VehicleEngineAudio>()->isActiveAndEnabled());
  EXPECT_EQ(vc->groundedWheels, 4);
  EXPECT_NEAR(bus->position().y, 0, 0.03f);
  EXPECT_TRUE(bc->Parked);
  for (const char* lamp : {"ReverseLight", "Brake", "Head", "RightInd", "LeftInd"})
    EXPECT_FALSE(Lamp(lamp)->activeSelf()) << lamp;
}

TEST_F(BusDrives, DrivesOffBrakesAndReverses) {
  const float z0 = bus->position().z;
  bc->racePressed = true;
  Seconds(6);
  EXPECT_GT(bc->Speed, 5) << "m/s after 6 s of full throttle";
  EXPECT_GT(bus->position().z, z0 + 20);
  EXPECT_LT(std::abs(bus->position().x), 0.2f) << "straight ahead";
  EXPECT_FALSE(Lamp("Brake")->activeSelf());

  bc->racePressed = false;
  bc->reversePressed = true;  // the brake pedal in drive
  Step();
  EXPECT_TRUE(Lamp("Brake")->activeSelf());
  Seconds(4);
  EXPECT_LT(std::abs(Forward()), 0.3f) << "stopped";
  bc->reversePressed = false;
  Step();
  EXPECT_FALSE(Lamp("Brake")->activeSelf());

  bc->Drivemode = false;  // the gear slider to reverse
  bc->Reversemode = true;
  bc->racePressed = true;
  Seconds(3);
  EXPECT_TRUE(Lamp("ReverseLight")->activeSelf());
  EXPECT_TRUE(bc->reverseLightCheck) << "the beeper runs";
  EXPECT_LT(Forward(), -1.0f) << "backwards";
  bc->racePressed = false;
  bc->Reversemode = false;
  bc->Drivemode = true;
  Step();
  EXPECT_FALSE(Lamp("ReverseLight")->activeSelf());
}

TEST_F(BusDrives, AcceleratesAndStopsLikeTheKitsCityBus) {
  // The kit's preset does 0-50 km/h in about 10.4 s and stops from 50 in about 15.6 m; the
  // model, lamps, zones and game components on top must not change that.
  bc->racePressed = true;
  const double start = now();
  while (Forward() < 50 / 3.6f && now() < start + 30) Step();
  const double t = now() - start;
  std::printf("[ measured ] PlayerBus 0-50 km/h: %.3f s\n", t);
  EXPECT_NEAR(t, 10.4, 0.5);
  bc->racePressed = false;
  bc->reversePressed = true;
  const Vec3 from = bus->position();
  while (Forward() > 0.05f && now() < start + 60) Step();
  const float distance = glm::length(bus->position() - from);
  std::printf("[ measured ] PlayerBus stop from 50 km/h: %.3f m\n", distance);
  EXPECT_NEAR(distance, 15.6, 1.0);
}

TEST_F(BusDrives, TheWheelsTurnWithTheKitsWheels) {
  Object* front = bus->Find("WheelColliders/WheelFR")->GetChild(0);
  Object* rear = bus->Find("WheelColliders/WheelRL")->GetChild(0);
  const Quat rearAt = rear->localRotation();
  bc->racePressed = true;
  bc->isRight = true;
  Seconds(2);
  // the rear wheel rolled: its mesh turned about the axle
  EXPECT_LT(std::abs(glm::dot(rear->localRotation(), rearAt)), 0.999f);
  // the front wheel is steered right: its axle points a little forward on the right
  const Vec3 axle = glm::inverse(bus->rotation()) * (front->rotation() * Vec3(1, 0, 0));
  EXPECT_LT(axle.z, -0.1f) << "steered to the right";
  // and the wheels stay at their hubs, below the wheel arches
  const VehicleWheel* w = bus->Find("WheelColliders/WheelFR")->GetComponent<VehicleWheel>();
  EXPECT_NEAR(glm::length(front->position() - (w->contactPoint + w->contactNormal * w->radius)), 0, 0.05f);
}

// The lamps the HUD's buttons switch, each case one switch and the lamp it lights.
struct LampCase {
  const char* name;
  std::function<void(Bus_Control&)> on;
  const char* lamp;
};

class BusLamps : public BusDrives, public ::testing::WithParamInterface<LampCase> {};

TEST_P(BusLamps, LightAndGoOut) {
  const LampCase& c = GetParam();
  c.on(*bc);
  Step();
  EXPECT_TRUE(Lamp(c.lamp)->activeSelf());
  // blinking lamps go dark after their half period; the headlights stay until switched again
  Seconds(0.7);
  const bool blinks = std::string(c.lamp) != "Head";
  EXPECT_EQ(Lamp(c.lamp)->activeSelf(), !blinks);
  bc->RightIndFlag = bc->LeftIndFlag = bc->DblIndFlag = false;
  if (!blinks) bc->HeadLight();
  Seconds(1.3);
  EXPECT_FALSE(Lamp(c.lamp)->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, BusLamps,
    ::testing::Values(LampCase{"Headlights", [](Bus_Control& b) { b.HeadLight(); }, "Head"},
                      LampCase{"RightIndicator",
                               [](Bus_Control& b) {
                                 b.RightIndFlag = true;
                                 b.RightIndOn();
                               },
                               "RightInd"},
                      LampCase{"LeftIndicator",
                               [](Bus_Control& b) {
                                 b.LeftIndFlag = true;
                                 b.LeftIndOn();
                               },
                               "LeftInd"},
                      LampCase{"HazardRight",
                               [](Bus_Control& b) {
                                 b.DblIndFlag = true;
                                 b.DblIndOn();
                               },
                               "RightInd"},
                      LampCase{"HazardLeft",
                               [](Bus_Control& b) {
                                 b.DblIndFlag = true;
                                 b.DblIndOn();
                               },
                               "LeftInd"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SmokeCase {
  int health;
  bool light, heavy, wreck;
};

class BusSmoke : public BusDrives, public ::testing::WithParamInterface<SmokeCase> {};

TEST_P(BusSmoke, ShowsTheHealthBand) {
  bc->Health = GetParam().health;
  Step(2);
  EXPECT_EQ(bus->Find("Smoke1")->activeSelf(), GetParam().light);
  EXPECT_EQ(bus->Find("Smoke2")->activeSelf(), GetParam().heavy);
  EXPECT_EQ(bus->Find("Smoke3")->activeSelf(), GetParam().wreck);
}

INSTANTIATE_TEST_SUITE_P(Health, BusSmoke,
                         ::testing::Values(SmokeCase{100, false, false, false}, SmokeCase{50, true, false, false},
                                           SmokeCase{30, true, true, false}, SmokeCase{0, false, false, true}));

TEST_F(BusDrives, TheWingsUnfoldForTakeOffAndFoldBackOnLanding) {
  auto* right = bus->Find("BUS_Updated2/BUS/Wing_Right");
  auto* left = bus->Find("BUS_Updated2/BUS/Wing_Left");
  auto yaw = [](const Object* o) { return std::remainder(o->localEulerAngles().y, 360.0f); };
  EXPECT_NEAR(yaw(right), 90, 0.01f);
  EXPECT_NEAR(yaw(left), -90, 0.01f);
  for (Animator* a : {bc->anim1.get(), bc->anim2.get()}) {
    ASSERT_NE(a, nullptr) << "found by the controller at start";
    a->SetBool("Open", true);
    a->SetBool("Close", false);
  }
  Seconds(1.6);
  EXPECT_NEAR(yaw(right), 0, 0.01f) << "spread to the right";
  EXPECT_NEAR(yaw(left), 0, 0.01f);
  for (Animator* a : {bc->anim1.get(), bc->anim2.get()}) {
    a->SetBool("Open", false);
    a->SetBool("Close", true);
  }
  Seconds(1.6);
  EXPECT_NEAR(yaw(right), 90, 0.01f);
  EXPECT_NEAR(yaw(left), -90, 0.01f);
}

TEST_F(BusDrives, AfterAnSosItLandsOnItsWheelsAndDrivesOn) {
  bc->SOS_Function();
  EXPECT_FALSE(bus->Find("Collider")->activeSelf());
  Seconds(4);
  EXPECT_NEAR(bus->position().y, 0, 0.05f) << "on its springs, not through the road";
  EXPECT_GT(glm::dot(bus->up(), Vec3(0, 1, 0)), 0.999f);
  EXPECT_EQ(vc->groundedWheels, 4);
  const float z = bus->position().z;
  bc->racePressed = true;
  Seconds(3);
  EXPECT_GT(bus->position().z, z + 5);
  Seconds(2);
  EXPECT_TRUE(bus->Find("Collider")->activeSelf());
}

TEST_F(BusScene, ABumpIntoAWallShakesTheMainCameraAndCountsAgainstSatisfaction) {
  // The chase rig carries the main camera; the bus's bump zone finds its shake at start.
  Level();
  Object* rig = MakeRig("ChaseCamera");
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(MakeBus(), nullptr);
  Seconds(2);
  Object* wall = engine.CreateObject("Wall");
  wall->SetPosition({0, 2, 30});
  wall->AddComponent<BoxCollider>()->SetSize({20, 4, 1});
  EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 0) << "driving on the road is no bump";
  bc->racePressed = true;
  const Component* shake = rig->GetChild(0)->GetComponent("CameraShake");
  ASSERT_NE(shake, nullptr);
  bool shook = false;
  for (int i = 0; i < 10 * 50 && !shook; ++i) {
    Step();
    shook = shake->isActiveAndEnabled();
  }
  EXPECT_TRUE(shook);
  EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 1);
}

}  // namespace
}  // namespace ks::test
