// The refuel and repair animations: the fill at the clip's peak, the confirmation, the
// removal a second later, the two lessons they complete, and the emergency kind that only
// recovers the bus.
#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/prefs/player_prefs.h"
#include "game/world/service_stations.h"
#include "game/world/station_animations.h"
#include "tests/game/stations/station_fixture.h"

namespace ks::stationtest {
namespace {

// SetUp leaves the bus 40 m out with 10 fuel and 30 health, both short of full, so a fill or
// repair shows up in the values. The tests then either drive the bus into a paid station or create
// an animation directly and fire its event by hand.
class StationAnimationTest : public StationTest {
protected:
  void SetUp() override {
    director = MakeDirector();
    MakeNotices();
    bus = MakeBus({0, 0, -40});
    bus->fuel = 10;
    bus->Health = 30;
    Step();
  }

  // A live animation as the templates make it: a root with the animated child "Anim".
  template <class Script> Object* Animation(const char* name) {
    Object* root = engine.CreateObject(name);
    engine.CreateObject("Anim", root)->AddComponent<Script>();
    return root;
  }
  // Calls the operation by name, as a clip event would, so tests using it need no clip or waiting.
  // It takes the first component of "Anim", which is the script that Animation() put there. A
  // failed ASSERT returns only from this helper; the calling test carries on.
  static void Fire(Object* root, const char* event) {
    std::string error;
    ASSERT_TRUE(root->Find("Anim")->componentAt(0)->CallOperation(event, Value{}, &error)) << error;
  }
  // A Ref reads null once its object is destroyed, where a raw pointer would dangle. Tests
  // therefore wrap the root before the event that leads to its removal.
  bool Alive(const Ref<Object>& o) const { return o.get() != nullptr; }

  SceneHandler* director;
  Bus_Control* bus;
};

TEST_F(StationAnimationTest, StationRefuelFillsAtTheClipsPeakNotWhenPaid) {
  SceneHandler::CurrentStage = 1;
  PlayerPrefs::SetInt("TotalCash", 2000);
  // The station's template: the refuel clip fires FuelRefilled 1.5 s in.
  auto root = std::make_unique<Object>("FuelCanvas");
  auto anim = std::make_unique<Object>("Anim");
  anim->AddComponent<FuelAnimScript>();
  auto* animator = anim->AddComponent<Animator>();
  std::string error;
  animator->clip = ReadClip(R"({"length": 2, "events": [{"time": 1.5, "operation": "FuelRefilled"}]})", "fill.clip.json", error);
  ASSERT_TRUE(animator->clip) << error;
  root->AddChild(std::move(anim));
  Object* trigger = MakeZone("Pumps", {0, 1, 0});
  // The template has to be complete before it is moved into the Prefab, and the station has to
  // hold it before the bus arrives: without an animation the station does not serve.
  trigger->AddComponent<FuelScript>()->FuelCanvas = std::make_shared<Prefab>(std::move(root));

  Place(bus->gameObject(), {0, 0, 0});
  Step(2);
  const float paid = Now();
  // 90 of 100 units are missing, which costs 900, and 2000 - 900 = 1100.
  EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 1100);
  Ref<Object> made = engine.Find("FuelCanvas");
  ASSERT_TRUE(made);
  // The checks bracket the two due times: at 1.4 s nothing is filled and at 1.6 s it is. The
  // animation is still there at 2.4 s and gone at 2.7 s, around the removal due at 1.5 + 1 = 2.5
  // s.
  Run(1.4);
  EXPECT_EQ(bus->fuel, 10);
  EXPECT_FALSE(Notice(3)->activeSelf());
  Run(0.2);
  ASSERT_EQ(bus->fillTimes.size(), 1u);
  EXPECT_NEAR(bus->fillTimes[0] - paid, 1.5f, 0.03f);
  EXPECT_EQ(bus->fuel, 100);
  EXPECT_TRUE(Notice(3)->activeSelf());
  EXPECT_EQ(TextBelow(Notice(3)), "Fuel Refilled");
  Run(0.8);
  EXPECT_TRUE(Alive(made));
  Run(0.3);
  EXPECT_FALSE(Alive(made));
  EXPECT_EQ(director->levelCompletes, 0);
  EXPECT_EQ(bus->sos, 0);
}

TEST_F(StationAnimationTest, RepairConfirmsWithTheRepairText) {
  Object* root = Animation<HealthAnimScript>("HealthCanvas");
  Ref<Object> made(root);
  Fire(root, "HealthFilled");
  EXPECT_EQ(bus->regains, 1);
  EXPECT_EQ(bus->Health, 100);
  EXPECT_TRUE(Notice(3)->activeSelf());
  EXPECT_EQ(TextBelow(Notice(3)), "Health Sustained");
  Run(1.1);
  EXPECT_FALSE(Alive(made));
}

TEST_F(StationAnimationTest, TheRefuellingAndRepairLessonsCompleteAfterTheFill) {
  struct Case {
    bool fuel;
    int stage, level;
    float completesAfter;  // seconds after the fill; 0: never
  };
  // The first two rows are the lessons themselves. The next two swap the levels and the last two
  // leave stage 0, so each of these breaks one condition and must complete nothing.
  for (const Case& c : std::vector<Case>{{true, 0, 3, 1},
                                         {false, 0, 7, 3},
                                         {true, 0, 7, 0},
                                         {false, 0, 3, 0},
                                         {true, 1, 3, 0},
                                         {false, 2, 7, 0}}) {
    SCOPED_TRACE(Cat(c.fuel ? "refuel" : "repair", " in stage ", c.stage, " level ", c.level));
    SceneHandler::CurrentStage = c.stage;
    SceneHandler::CurrentLevel = c.level;
    // The director is shared by all rows. Without clearing, the repair row would read the refuel
    // row's time at index 0.
    director->levelCompletes = 0;
    director->levelCompleteTimes.clear();
    Object* root = c.fuel ? Animation<FuelAnimScript>("FuelCanvas") : Animation<HealthAnimScript>("HealthCanvas");
    Ref<Object> made(root);
    // Taken right before the event with no step between, so the delays below count from the fill
    // itself.
    const float filled = Now();
    Fire(root, c.fuel ? "FuelRefilled" : "HealthFilled");
    Run(1.1);
    // Only the repair lesson's row waits longer: 1.1 + 2.1 = 3.2 s, just past its completion at 3
    // s. In the other rows the animation must already be gone at 1.1 s.
    if (!c.fuel && c.completesAfter > 0) {
      // The repair lesson hides the animation after a second and keeps it 2 s more.
      ASSERT_TRUE(Alive(made));
      EXPECT_FALSE(root->activeSelf());
      Run(2.1);
    }
    EXPECT_FALSE(Alive(made));
    if (c.completesAfter > 0) {
      ASSERT_EQ(director->levelCompletes, 1);
      EXPECT_NEAR(director->levelCompleteTimes[0] - filled, c.completesAfter, 0.03f);
    } else {
      EXPECT_EQ(director->levelCompletes, 0);
    }
  }
}

TEST_F(StationAnimationTest, EmergencyAnimationOnlyRecoversTheBus) {
  SceneHandler::CurrentStage = 0;
  PlayerPrefs::SetInt("TotalCash", 700);
  struct Case {
    bool fuel;
    int level;  // the lesson the same animation would complete as a station one
  };
  // Stage 0 with levels 3 and 7 is where a station's animation would complete a lesson, so zero
  // completions below show that the emergency flag takes precedence.
  for (const Case& c : std::vector<Case>{{true, 3}, {false, 7}}) {
    SCOPED_TRACE(c.fuel ? "refuel" : "repair");
    SceneHandler::CurrentLevel = c.level;
    (c.fuel ? SceneHandler::FuelRefill : SceneHandler::HealthRefill) = true;
    bus->sos = bus->resets = bus->regains = 0;
    Object* root = c.fuel ? Animation<FuelAnimScript>("FuelAnim") : Animation<HealthAnimScript>("HealthAnim");
    Ref<Object> made(root);
    Fire(root, c.fuel ? "FuelRefilled" : "HealthFilled");
    EXPECT_EQ(bus->sos, 1);
    // Neither count goes below zero, so a sum of 0 means that neither a reset nor a regain took
    // place.
    EXPECT_EQ(bus->resets + bus->regains, 0);
    EXPECT_EQ(Coordinator()->refills, 0);
    Run(0.9);
    EXPECT_TRUE(Alive(made));
    Run(0.2);
    EXPECT_FALSE(Alive(made));
    EXPECT_FALSE(Notice(3)->activeSelf());
    EXPECT_EQ(director->levelCompletes, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalCash"), 700);
    // The bus's recovery clears the flag; here the stand-in leaves that to the test.
    SceneHandler::FuelRefill = SceneHandler::HealthRefill = false;
  }
}

TEST_F(StationAnimationTest, AFillThatCannotHappenIsNotConfirmedButTheAnimationStillGoes) {
  // Coordinator() returns the component, so the director on the same object is not what is
  // destroyed here. The step comes before the animation is created, so the fill finds no
  // coordinator and the fuel stays at SetUp's 10.
  engine.Destroy(Coordinator());
  Step();
  Object* root = Animation<FuelAnimScript>("FuelCanvas");
  Ref<Object> made(root);
  Fire(root, "FuelRefilled");
  EXPECT_EQ(bus->fuel, 10);
  EXPECT_FALSE(Notice(3)->activeSelf());
  Run(1.1);
  EXPECT_FALSE(Alive(made));
}

}  // namespace
}  // namespace ks::stationtest
