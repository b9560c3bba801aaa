// The three camera views cycled by the HUD's camera button, the camera shake and the bump
// zone that starts it.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "game/vehicle/camera_shake.h"
#include "game/vehicle/shake_manager.h"
#include "tests/game/vehicle/hud_fixture.h"

namespace ks::hudtest {
namespace {

class Cameras : public HudFixture {
protected:
  void SetUp() override { Build(0); }
  Object* carSwitch() { return HudChild("CarSwitch"); }
  Vec2 SwitchCenter() { return Center(carSwitch()); }
};

// Each row is the state after one more press, so the order matters: from view 0 the presses lead
// to 1, 2 and back to 0. The camera button itself also moves and takes the size of the marker
// named in the last column.
TEST_F(Cameras, TheButtonCyclesChaseCockpitFarAndBack) {
  struct View {
    int camNum;
    bool chase, cockpit, far, dashboard, infoPanel, regular;
    const char* place;
  };
  const View views[] = {
      {1, false, true, false, true, false, false, "UpPos"},
      {2, false, false, true, false, true, true, "DownPos"},
      {0, true, false, false, false, true, true, "DownPos"},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.camNum);
    hud->ToggleCamera();
    EXPECT_EQ(FakeDirector::CamNum, v.camNum);
    EXPECT_EQ(chaseRig->activeSelf(), v.chase);
    EXPECT_EQ(cockpitRig->activeSelf(), v.cockpit);
    EXPECT_EQ(farRig->activeSelf(), v.far);
    EXPECT_EQ(hud->Dashboard->activeSelf(), v.dashboard);
    EXPECT_EQ(hud->InfoPanelParent->activeSelf(), v.infoPanel);
    EXPECT_EQ(regularButton->activeSelf(), v.regular);
    Object* place = HudChild(v.place);
    EXPECT_LT(glm::distance(SwitchCenter(), Center(place)), 1e-3f);
    EXPECT_EQ(carSwitch()->GetComponent<UIRect>()->sizeDelta, place->GetComponent<UIRect>()->sizeDelta);
  }
  EXPECT_TRUE(Log::Contains("Cam Giya"));
}

// With the panel offset and at half scale, copying the marker's local position to the button would
// put it in the wrong spot. The test therefore compares the two centres, not their local
// coordinates.
TEST_F(Cameras, TheButtonGoesToItsPlaceWhicheverParentThePlaceHas) {
  // A marker inside a moved, scaled panel.
  Object* panel = engine.CreateObject("Panel", canvas);
  panel->AddComponent<UIRect>()->Anchor({0, 0}, {0, 0}).At({400, 300}).Size({200, 200});
  panel->SetLocalScale({0.5f, 0.5f, 1});
  hud->UpPos->SetParent(panel, false);
  hud->EnableCamera(1);
  EXPECT_LT(glm::distance(SwitchCenter(), Center(hud->UpPos.get())), 1e-3f);
}

// A view number of 5 is neither wrapped nor reset by the toggle, and direct requests for 3 and -1
// leave the chase rig active.
TEST_F(Cameras, ViewsOutsideTheThreeChangeNothing) {
  FakeDirector::CamNum = 5;
  hud->ToggleCamera();
  EXPECT_EQ(FakeDirector::CamNum, 5);
  EXPECT_TRUE(chaseRig->activeSelf());
  hud->EnableCamera(3);
  hud->EnableCamera(-1);
  EXPECT_TRUE(chaseRig->activeSelf());
  EXPECT_FALSE(farRig->activeSelf());
  EXPECT_FALSE(cockpitRig->activeSelf());
  // EnableCamera alone does not change the shared view number.
  FakeDirector::CamNum = 0;
  hud->EnableCamera(2);
  EXPECT_EQ(FakeDirector::CamNum, 0);
  EXPECT_TRUE(farRig->activeSelf());
}

// The call has to fail before it changes anything. Hiding the chase rig first and then finding the
// far one gone would leave no view on screen, or a view number that does not match the rigs.
TEST_F(Cameras, AMissingRigSwitchesNothing) {
  engine.Destroy(engine.Find("FarCam"));
  Frame();
  std::string error;
  EXPECT_FALSE(hud->CallOperation("ToggleCamera", Value{}, &error));
  EXPECT_TRUE(chaseRig->activeSelf());
  EXPECT_FALSE(cockpitRig->activeSelf());
  EXPECT_EQ(FakeDirector::CamNum, 0);
}

// ---- the shake -----------------------------------------------------------------------------

class Shake : public HudFixture {
protected:
  // The shake starts disabled so that a bump's switching it on can be seen. The camera is tagged
  // before the last frame, because the zone looks for the main camera as it starts up.
  void SetUp() override {
    Build(0);
    camera = engine.CreateObject("Main", chaseRig);
    camera->SetTag("MainCamera");
    camera->SetLocalPosition({0, 2, -6});
    camera->SetLocalEulerAngles({10, 0, 0});
    shake = camera->AddComponent<CameraShake>();
    shake->SetEnabled(false);
    Object* zone = engine.CreateObject("BumpZone", bus);
    zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    bumps = zone->AddComponent<ShakeManager>();
    bumps->peers.bus = "FakeBus";
    CanvasControlls::CustomerStatisfactionlevel = 0;
    Frame();
  }
  // A collider to bump into, with a tag and trigger flag.
  Collider& Obstacle(const std::string& tag, bool trigger = false) {
    // The collider is handed straight to the zone's enter and exit handlers, so the tests do not
    // depend on where the obstacle stands or on the physics finding a contact.
    Object* o = engine.CreateObject("Obstacle");
    o->SetTag(tag);
    auto* c = o->AddComponent<BoxCollider>();
    c->SetIsTrigger(trigger);
    return *c;
  }

  Object* camera = nullptr;
  CameraShake* shake = nullptr;
  ShakeManager* bumps = nullptr;
};

TEST_F(Shake, ABumpShakesTheCameraWithinItsAmountThenItRests) {
  EXPECT_EQ(bumps->camera_shake.get(), shake);
  EXPECT_EQ(shake->camTransform.get(), camera);
  bumps->OnTriggerEnter(Obstacle("Untagged"));
  EXPECT_TRUE(shake->enabled());
  EXPECT_FLOAT_EQ(shake->shakeDuration, 2);
  // This counter goes up when passengers are upset, so 0 is the contented state.
  EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 1);
  const Vec3 restPos = shake->originalPos, restRot = shake->originalRot;
  EXPECT_EQ(restPos, Vec3(0, 2, -6));

  // 2.8 m and 0.7 degrees at the defaults.
  float farthest = 0, widest = 0;
  for (int i = 0; i < 60; ++i) {
    Frame();
    farthest = std::max(farthest, glm::distance(camera->localPosition(), restPos));
    const Vec3 e = camera->eulerAngles();
    for (int k = 0; k < 3; ++k) {
      // Euler angles wrap at 360, so the shorter way round is measured. An angle of 359.5 against
      // a rest of 0 gives 359.5 here, and the next line takes it as 0.5.
      float d = std::fmod(std::abs(e[k] - restRot[k]), 360.0f);
      widest = std::max(widest, std::min(d, 360 - d));
    }
  }
  EXPECT_LE(farthest, 2.8f + 1e-4f);
  EXPECT_GT(farthest, 1.0f) << "it does shake";
  EXPECT_LE(widest, 0.7f + 1e-3f);
  EXPECT_GT(widest, 0.1f);
  EXPECT_NEAR(shake->shakeDuration, 1, 0.02) << "a second of shaking used in a second";

  // 2 s after the bump the zone switches it off, and the camera is back at rest.
  Run(1.05);
  // The 60 frames above took one second, so the total is now 2.05 s, just past the moment the zone
  // ends the shake.
  EXPECT_FALSE(shake->enabled());
  EXPECT_LT(glm::distance(camera->localPosition(), restPos), 1e-5f);
  EXPECT_LT(glm::distance(camera->localEulerAngles(), Vec3(10, 0, 0)), 1e-3f);
}

// The shake is enabled directly, without the zone, so nothing switches it off. A duration of 2
// used up four times as fast lasts 0.5 s, after which it must stand at exactly 0, not below.
TEST_F(Shake, WithTheDurationRunOutTheCameraIsHeldAtRest) {
  shake->decreaseFactor = 4;  // half a second of shaking
  shake->SetEnabled(true);
  shake->shakeDuration = 2;
  Run(0.5);
  Frame();
  EXPECT_EQ(shake->shakeDuration, 0);
  EXPECT_EQ(camera->localPosition(), shake->originalPos);
}

TEST_F(Shake, LeavingTheZoneStopsTheShakeAtItsRestPose) {
  bumps->OnTriggerEnter(Obstacle("Untagged"));
  Frame(5);
  // Makes sure the camera is really away from rest, otherwise the return checked below would prove
  // nothing.
  ASSERT_GT(glm::distance(camera->localPosition(), Vec3(0, 2, -6)), 1e-3f);
  bumps->OnTriggerExit(Obstacle("Untagged"));
  EXPECT_FALSE(shake->enabled());
  // Stopped mid-jolt, the camera goes back; the next bump shakes about the same rest pose.
  EXPECT_LT(glm::distance(camera->localPosition(), Vec3(0, 2, -6)), 1e-5f);
  // A second bump records the rest pose afresh. Had the camera been left mid-jolt, that displaced
  // position would become the new rest, and the camera would drift a little with each bump.
  bumps->OnTriggerEnter(Obstacle("Untagged"));
  EXPECT_LT(glm::distance(shake->originalPos, Vec3(0, 2, -6)), 1e-5f);
}

TEST_F(Shake, BoundariesTrafficBacksAndTriggersDoNotCount) {
  struct Case {
    const char* tag;
    bool trigger;
  };
  for (const Case& c : {Case{"EnvBoundary", false}, Case{"CarBack", false}, Case{"Untagged", true}}) {
    SCOPED_TRACE(c.tag);
    bumps->OnTriggerEnter(Obstacle(c.tag, c.trigger));
    EXPECT_FALSE(shake->enabled());
    EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 0);
  }
}

// Health of 0 and of -10 both leave the counter alone while 1 raises it, so the rule is health
// above zero. A test for exactly zero would let the -10 case through.
TEST_F(Shake, AWreckedBusShakesButUpsetsNobody) {
  busCtl->Health = 0;
  bumps->OnTriggerEnter(Obstacle("Building"));
  EXPECT_TRUE(shake->enabled());
  EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 0);
  busCtl->Health = -10;  // a crash in the air can take a wreck below 0
  bumps->OnTriggerEnter(Obstacle("Building"));
  EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 0);
  busCtl->Health = 1;
  bumps->OnTriggerEnter(Obstacle("Building"));
  EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 1);
}

// The tag is removed before the second zone is created, because the fixture's own zone has already
// found its camera. Enter, exit and the delayed stop must each cope with the empty reference.
TEST_F(Shake, WithoutAMainCameraBumpsDoNothing) {
  camera->SetTag("Untagged");
  Object* zone = engine.CreateObject("OtherZone", bus);
  auto* other = zone->AddComponent<ShakeManager>();
  other->peers.bus = "FakeBus";
  Frame();
  EXPECT_FALSE(other->camera_shake);
  other->OnTriggerEnter(Obstacle("Untagged"));
  EXPECT_EQ(CanvasControlls::CustomerStatisfactionlevel, 0);
  other->OnTriggerExit(Obstacle("Untagged"));
  other->GetRidOFFShake();
}

}  // namespace
}  // namespace ks::hudtest
