// The chase and far camera rigs behind the bus prefab: they keep behind and above it as it
// drives and turns, the bus does not judder on screen at a phone's frame rate, the main
// camera's shake keeps following, and a bus put somewhere else is followed at once.
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components/camera_component.h"
#include "game/vehicle/camera_rig_follow.h"
#include "game/vehicle/camera_shake.h"
#include "tests/game/scene_bus/bus_scene_fixture.h"

namespace ks::test {
namespace {

class Rigs : public BusScene {
protected:
  void Make(const std::string& prefab) {
    Level();
    rig = MakeRig(prefab);
    ASSERT_NE(rig, nullptr);
    follow = rig->GetComponent<CameraRigFollow>();
    ASSERT_NE(follow, nullptr);
    cam = rig->GetChild(0);
    ASSERT_NE(MakeBus(), nullptr);
    Seconds(1);
  }
  // Where the camera rests on the rig now.
  Vec3 RestPosition() const { return rig->position() + rig->rotation() * Vec3(0, follow->height, -follow->distance); }
  static float Degrees(const Vec3& a, const Vec3& b) {
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)) * kRad2Deg;
  }
  Object* rig = nullptr;
  CameraRigFollow* follow = nullptr;
  Object* cam = nullptr;
};

struct RigCase {
  const char* prefab;
  float slack;  // metres the rig may trail beyond its distance at town speed
};

class RigFollows : public Rigs, public ::testing::WithParamInterface<RigCase> {};

TEST_P(RigFollows, StaysBehindAndAboveTheBusThroughATurn) {
  Make(GetParam().prefab);
  bc->racePressed = true;
  float worstLook = 0, nearest = std::numeric_limits<float>::max(), farthest = 0;
  for (int i = 0; i < 14 * 50; ++i) {
    bc->isRight = i > 5 * 50 && i < 9 * 50;  // a right turn in the middle of the run
    bc->racePressed = bc->Speed < 8;
    Step();
    if (i < 50) continue;
    const Vec3 to = bus->position() - cam->position();
    const float flat = std::hypot(to.x, to.z);
    nearest = std::min(nearest, flat);
    farthest = std::max(farthest, flat);
    worstLook = std::max(worstLook, Degrees(cam->forward(), to + Vec3(0, 1.5f, 0)));
  }
  const Vec3 to = bus->position() - cam->position();
  EXPECT_GT(glm::dot(Vec3(to.x, 0, to.z), bus->forward()), 0) << "behind the bus";
  EXPECT_NEAR(cam->position().y - bus->position().y, follow->height, 1.0f);
  EXPECT_GT(nearest, follow->distance - 3) << "never runs into the bus";
  EXPECT_LT(farthest, follow->distance + GetParam().slack) << "never loses it";
  EXPECT_LT(worstLook, 20.0f) << "the bus stays near the middle of the picture";
}

INSTANTIATE_TEST_SUITE_P(Rig, RigFollows, ::testing::Values(RigCase{"ChaseCamera", 4}, RigCase{"FarCam", 10}),
                         [](const auto& info) { return std::string(info.param.prefab); });

TEST_F(Rigs, TheBusDoesNotJudderOnScreenAtSixtyFramesASecond) {
  Make("ChaseCamera");
  bc->racePressed = true;
  Seconds(4);  // up to speed; the rig has taken up its trailing distance
  bc->racePressed = false;
  ASSERT_GT(bc->Speed, 5);
  Vec3 last = glm::inverse(cam->rotation()) * (bus->position() - cam->position());
  float worst = 0;
  for (int i = 0; i < 120; ++i) {
    DisplayFrames(1);
    const Vec3 seen = glm::inverse(cam->rotation()) * (bus->position() - cam->position());
    worst = std::max(worst, glm::length(seen - last));
    last = seen;
  }
  // The bus moves 15-30 cm per physics step: a camera that eased every frame would show it
  // jumping that much on the frames without a step.
  EXPECT_LT(worst, 0.02f) << "metres the bus shifted in the camera's view from one frame to the next";
}

TEST_F(Rigs, TheMainCameraIsTheChaseCamera) {
  Make("ChaseCamera");
  ASSERT_NE(CameraComponent::Main(engine), nullptr);
  EXPECT_EQ(&CameraComponent::Main(engine)->object(), cam);
}

TEST_F(Rigs, AShakingCameraKeepsFollowingAndComesBackToItsPlace) {
  Make("ChaseCamera");
  auto* shake = cam->GetComponent<CameraShake>();
  ASSERT_NE(shake, nullptr);
  const Vec3 restLocal = cam->localPosition();
  const Quat restRotation = cam->localRotation();
  bc->racePressed = true;
  bc->isRight = true;
  Seconds(1);
  shake->SetEnabled(true);
  shake->shakeDuration = 2;
  const float radius = std::abs(shake->shakeAmount - CameraShake::kPositionOffset);
  float farthest = 0, widest = 0;
  bool moved = false;
  for (int i = 0; i < 100; ++i) {
    Step();
    farthest = std::max(farthest, glm::length(cam->position() - RestPosition()));
    widest = std::max(widest, Degrees(cam->forward(), rig->rotation() * (restRotation * Vec3(0, 0, 1))));
    moved = moved || glm::length(cam->localPosition() - restLocal) > 0.01f;
  }
  EXPECT_TRUE(moved) << "it shook";
  EXPECT_LT(farthest, radius + 0.05f) << "around its place on the moving rig";
  EXPECT_LT(widest, shake->shakeAmount * std::sqrt(3.0f) + 1) << "turning with the rig";
  shake->SetEnabled(false);
  Step();
  EXPECT_LT(glm::length(cam->localPosition() - restLocal), 1e-4f);
  EXPECT_GT(std::abs(glm::dot(cam->localRotation(), restRotation)), 0.99999f);
}

TEST_F(Rigs, ABusPutSomewhereElseIsFollowedAtOnce) {
  Make("ChaseCamera");
  bus->GetComponent<Rigidbody>()->Teleport({150, 0.05f, 300}, EulerToQuat({0, 90, 0}));
  Step(2);
  const Vec3 behind = bus->position() + bus->rotation() * Vec3(0, follow->height, -follow->distance);
  EXPECT_LT(glm::length(cam->position() - behind), 0.5f);
}

TEST_F(BusScene, ARigWaitsForABusThatComesLater) {
  Level();
  Object* rig = MakeRig("FarCam");
  ASSERT_NE(rig, nullptr);
  Seconds(1);
  ASSERT_NE(MakeBus({0, 0.05f, 50}), nullptr);
  Seconds(1);
  auto* follow = rig->GetComponent<CameraRigFollow>();
  EXPECT_EQ(follow->target.get(), bus);
  EXPECT_LT(glm::length(rig->position() - bus->position()), 0.5f);
}

TEST_F(Rigs, BadValuesFromTheSceneAreLoggedAndReplaced) {
  Make("ChaseCamera");
  Log::Clear();
  Log::SetEcho(false);
  follow->positionDamping = -2;
  follow->distance = std::numeric_limits<float>::quiet_NaN();
  Step();
  Log::SetEcho(true);
  EXPECT_EQ(follow->positionDamping, rig_defaults::kPositionDamping);
  EXPECT_EQ(follow->distance, rig_defaults::kDistance);
  EXPECT_TRUE(std::isfinite(cam->position().z));
  EXPECT_TRUE(Log::Contains("CameraRigFollow.distance"));
  EXPECT_TRUE(Log::Contains("CameraRigFollow.positionDamping"));
}

}  // namespace
}  // namespace ks::test
