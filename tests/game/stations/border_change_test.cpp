// Zone outlines and the parking hints of stage 0's early lessons.
#include "engine/text/arabic_shaper.h"
#include "game/world/border_change.h"
#include "tests/game/stations/station_fixture.h"

namespace ks::stationtest {
namespace {

class BorderChangeTest : public StationTest {
protected:
  void SetUp() override {
    director = MakeDirector();
    // The tutorial overlay: the hand pointer and the anchor of the HUD's P control.
    Object* group = engine.CreateObject("InstructionGroup");
    // Starts hidden, so that a test can tell from its state whether the hint has opened it.
    group->SetActive(false);
    hand = engine.CreateObject("HandObject", group);
    Object* anchors = engine.CreateObject("Anchors", group);
    parking = engine.CreateObject("Parking", anchors);
    // Position, rotation and scale all differ from the defaults and from the hand's own, so a hint
    // that forgets to copy one of them is noticed.
    parking->SetPosition({120, -40, 3});
    parking->SetEulerAngles({0, 0, 30});
    parking->SetLocalScale({1.5f, 1.5f, 1});
    director->InstructionGroup = group;
    // Far outside the zone around the origin, so that the bus enters a zone when DriveIn moves it
    // and not when the zone is made.
    bus = MakeBus({0, 0, -40});
  }

  // A zone as the generator lays it out: the trigger and its markings side by side.
  BorderChange* MakeZone(bool fuelPump, bool workshop, bool withMarkings) {
    // Replaces the stored zone without removing an old one; a test that builds several must
    // destroy the previous zone first. Without markings the arrow, orange and blue pointers are
    // not updated, so Marking() may be called just for a zone built with them.
    zone = engine.CreateObject("Zone");
    zone->SetPosition({0, 1, 0});
    if (withMarkings) {
      arrow = engine.CreateObject("Arrow", zone);
      orange = engine.CreateObject("OrangeBorder", zone);
      blue = engine.CreateObject("BlueBorder", zone);
      blue->SetActive(false);
      orange->SetActive(false);  // switched on by the start marking
    }
    // As a scene does: the flags are set before the component is enabled.
    zone->SetActive(false);
    trigger = Box("Trigger", {0, 0, 0}, {4, 4, 14}, true, zone);
    auto* b = trigger->AddComponent<BorderChange>();
    b->isFuelPump = fuelPump;
    b->isWorkshop = workshop;
    // Enables the trigger's component with its flags already in place. Activating the zone earlier
    // would let it set its start marking as an ordinary zone.
    zone->SetActive(true);
    Step();
    return b;
  }
  void DriveIn() {
    // The bus is put there in one jump, so the steps afterwards are what let the trigger notice
    // it. DriveOut works the same way.
    Place(bus->gameObject(), {0, 0, 0});
    Step(2);
  }
  void DriveOut() {
    Place(bus->gameObject(), {0, 0, -40});
    Step(2);
  }
  // Arrow, orange, blue.
  std::string Marking() const {
    // Arrow and orange carry a trailing space and blue does not, hence the expected texts "arrow
    // orange " and "blue". With all three off the text is empty.
    return Cat(arrow->activeSelf() ? "arrow " : "", orange->activeSelf() ? "orange " : "", blue->activeSelf() ? "blue" : "");
  }

  SceneHandler* director;
  Bus_Control* bus;
  Object *hand, *parking;
  Object *zone = nullptr, *trigger = nullptr, *arrow = nullptr, *orange = nullptr, *blue = nullptr;
};

TEST_F(BorderChangeTest, OrdinaryZoneGoesBlueWhileTheBusIsInside) {
  MakeZone(false, false, true);
  // Orange was created switched off, so seeing it here shows that the component set the start
  // marking.
  EXPECT_EQ(Marking(), "arrow orange ");
  DriveIn();
  EXPECT_EQ(Marking(), "blue");
  EXPECT_TRUE(director->instructionTitles.empty());
  DriveOut();
  EXPECT_EQ(Marking(), "arrow orange ");
  // The counter is read again after the car has come and gone; it must still be 1, as just the bus
  // leaving may hide an instruction.
  EXPECT_EQ(director->hides, 1);
  // Traffic changes nothing, in or out.
  Object* car = MakeCar({0, 0, 0});
  Step(2);
  Place(car, {0, 0, 40});
  Step(2);
  EXPECT_EQ(Marking(), "arrow orange ");
  EXPECT_EQ(director->hides, 1);
}

TEST_F(BorderChangeTest, StartMarkingKeepsTheArrowAsTheSceneHasIt) {
  zone = engine.CreateObject("Zone");
  arrow = engine.CreateObject("Arrow", zone);
  arrow->SetActive(false);
  orange = engine.CreateObject("OrangeBorder", zone);
  orange->SetActive(false);
  blue = engine.CreateObject("BlueBorder", zone);
  // The zone is already active, so the component starts as it is added, and the marking is read
  // without a step in between. Orange was off and comes on, blue was on and goes off, and the
  // arrow stays off.
  Box("Trigger", {0, 0, 0}, {4, 4, 14}, true, zone)->AddComponent<BorderChange>();
  EXPECT_EQ(Marking(), "orange ");
}

TEST_F(BorderChangeTest, StationZonesShowNoMarkingAndHintOnlyInTheirLesson) {
  struct Case {
    bool fuelPump, workshop;
    int stage, level;
    const char* hint;  // English; null: no hint
  };
  // The fuel hint belongs to stage 0 level 1 and the workshop hint to stage 0 level 2. With both
  // flags set fuel wins, so such a zone hints in level 1 and stays silent in level 2.
  for (const Case& c : std::vector<Case>{
           {true, false, 0, 1, "Shift the gear to P (Parking) to refuel."},
           {false, true, 0, 2, "Shift the gear to P (Parking) to get repaired."},
           {true, true, 0, 1, "Shift the gear to P (Parking) to refuel."},  // both flags: a fuel station
           {true, true, 0, 2, nullptr},
           {true, false, 0, 2, nullptr},
           {false, true, 0, 1, nullptr},
           {true, false, 1, 1, nullptr},
           {false, true, 3, 2, nullptr},
       }) {
    SCOPED_TRACE(Cat(c.fuelPump ? "fuel " : "", c.workshop ? "workshop " : "", "stage ", c.stage, " level ", c.level));
    SceneHandler::CurrentStage = c.stage;
    SceneHandler::CurrentLevel = c.level;
    // A marker text: if it is still there after the drive, no hint was written. This and the
    // resets below remove what the previous row left behind.
    SceneHandler::Task = "before";
    director->instructionTitles.clear();
    director->hides = 0;
    director->InstructionGroup->SetActive(false);
    hand->SetPosition({0, 0, 0});
    // Two zones at the same place would both react to the bus. The bus has already been driven out
    // at the end of the previous row.
    if (zone) engine.Destroy(zone);
    MakeZone(c.fuelPump, c.workshop, true);
    // The arrow is created switched on, so an empty marking means that a station zone also turns
    // the arrow off.
    EXPECT_EQ(Marking(), "");

    DriveIn();
    EXPECT_EQ(Marking(), "");
    if (c.hint) {
      EXPECT_EQ(SceneHandler::Task, c.hint);
      EXPECT_EQ(director->instructionTitles, std::vector<std::string>{"Now!"});
      EXPECT_TRUE(director->InstructionGroup->activeSelf());
      // Positions and angles are compared in world space with a small tolerance, as they pass
      // through the parents' transforms; the local scale is copied as it is and must match
      // exactly.
      EXPECT_LT(glm::distance(hand->position(), parking->position()), 1e-4f);
      EXPECT_LT(glm::distance(hand->eulerAngles(), parking->eulerAngles()), 1e-3f);
      EXPECT_EQ(hand->localScale(), parking->localScale());
    } else {
      EXPECT_EQ(SceneHandler::Task, "before");
      EXPECT_TRUE(director->instructionTitles.empty());
      EXPECT_FALSE(director->InstructionGroup->activeSelf());
    }
    // Leaving hides whatever small instruction is showing, hint or not.
    DriveOut();
    EXPECT_EQ(director->hides, 1);
    EXPECT_EQ(Marking(), "");
  }
}

TEST_F(BorderChangeTest, GeneratedStationZoneWithoutMarkingsStillHints) {
  SceneHandler::CurrentStage = 0;
  SceneHandler::CurrentLevel = 2;
  // There are no arrow or border objects beside this trigger, so the component has to cope with
  // their absence both at its start and when the bus enters.
  MakeZone(false, true, false);
  DriveIn();
  EXPECT_EQ(SceneHandler::Task, "Shift the gear to P (Parking) to get repaired.");
}

TEST_F(BorderChangeTest, HintIsInTheDeviceLanguage) {
  SceneHandler::CurrentStage = 0;
  SceneHandler::CurrentLevel = 1;
  struct Case {
    const char* language;
    // A std::string and not a literal, because the Arabic row is computed: the task is expected in
    // the shaped form that is drawn, not as typed.
    std::string task;
  };
  for (const Case& c : std::vector<Case>{
           {"German", "Umschalten des Getriebes auf P (Parken) zum Tanken"},
           {"ChineseTraditional", "将齿轮换到P（停车）加油"},
           {"Korean", "Shift the gear to P (Parking) to refuel."},  // not one of the ten: English
           {"Arabic", ArabicShaper::Shape("تحويل العتاد إلى P (وقوف السيارات) للتزود بالوقود")},
       }) {
    SCOPED_TRACE(c.language);
    // Set before the zone is made, so the row holds whether the text is chosen when the zone
    // starts or when the bus enters.
    engine.device().SetSystemLanguage(c.language);
    if (zone) engine.Destroy(zone);
    MakeZone(true, false, false);
    DriveIn();
    EXPECT_EQ(SceneHandler::Task, c.task);
    // Takes the bus out again, so that the next row starts with a real entry into its new zone.
    DriveOut();
  }
}

}  // namespace
}  // namespace ks::stationtest
