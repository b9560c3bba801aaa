// The parking zone completes the level only once the bus is parked inside it, once however
// long it stays, and feeds the parking lesson in stage 0; the practice zone reacts to
// anything and removes itself.
#include "game/world/parking_zones.h"

#include "engine/core/log.h"
#include "tests/game/world/world_fixture.h"

namespace ks::worldtest {
namespace {

class ParkingZoneTest : public WorldTest {
protected:
  void SetUp() override {
    director = Director();
    zone = Box("FinalPosition", {0, 0, 0}, {6, 4, 10}, /*trigger=*/true);
    check = zone->AddComponent<TriggerCheck>();
    bus = Bus({30, 0, 0});
    Step();
  }
  SceneHandler* director = nullptr;
  Object* zone = nullptr;
  TriggerCheck* check = nullptr;
  Object* bus = nullptr;
};

TEST_F(ParkingZoneTest, FindsTheDirectorAtStart) {
  EXPECT_EQ(check->handler.get(), director);
}

TEST_F(ParkingZoneTest, ABusRollingThroughWithoutParkingCompletesNothing) {
  for (float x = 20; x >= -20; x -= 1) {
    Place(bus, {x, 0, 0});
    Step();
  }
  EXPECT_TRUE(director->InstructionPark2) << "the zone saw the bus pass";
  EXPECT_EQ(director->levelCompletes, 0);
  EXPECT_FALSE(check->done);
}

TEST_F(ParkingZoneTest, ParkingInsideCompletesTheLevelOnceHoweverLongItStays) {
  Place(bus, {0, 0, 0});
  Step(3);
  EXPECT_EQ(director->levelCompletes, 0);
  BusControl()->Parked = true;
  Step();
  EXPECT_EQ(director->levelCompletes, 1);
  EXPECT_TRUE(check->done);
  Step(100);
  // Leaving and parking there again does not complete it twice either.
  Place(bus, {30, 0, 0});
  Step(2);
  Place(bus, {0, 0, 0});
  Step(5);
  EXPECT_EQ(director->levelCompletes, 1);
}

struct LessonCase {
  int stage;
  bool parked;
  bool park2, park3, completed;
};

class ParkingLessonTest : public ParkingZoneTest, public ::testing::WithParamInterface<LessonCase> {};

TEST_P(ParkingLessonTest, LessonFlagsOnlyInStageZero) {
  const LessonCase& c = GetParam();
  SceneHandler::CurrentStage = c.stage;
  BusControl()->Parked = c.parked;
  Place(bus, {0, 0, 0});
  Step(3);
  EXPECT_EQ(director->InstructionPark1, false);
  EXPECT_EQ(director->InstructionPark2, c.park2);
  EXPECT_EQ(director->InstructionPark3, c.park3);
  EXPECT_EQ(director->levelCompletes, c.completed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, ParkingLessonTest,
                         ::testing::Values(LessonCase{0, false, true, false, false},  // reached the spot, not parked
                                           LessonCase{0, true, true, true, true},
                                           LessonCase{1, false, false, false, false},
                                           LessonCase{1, true, false, false, true},
                                           LessonCase{5, true, false, false, true}));

TEST_F(ParkingZoneTest, OnlyTheBusCounts) {
  // A parked vehicle that is not the player's: its root is not tagged "Player".
  Object* car = engine.CreateObject("TrafficCar");
  car->SetPosition({0, 0, 0});
  Kinematic(car);
  car->AddComponent<Bus_Control>()->Parked = true;
  Box("Body", {0, 0, 0}, {2, 2, 2}, false, car);
  Step(5);
  EXPECT_EQ(director->levelCompletes, 0);
  EXPECT_FALSE(director->InstructionPark2);
}

class NoDirectorTest : public WorldTest {};

TEST_F(NoDirectorTest, AZoneWithoutADirectorEndsQuietlyWithALogLine) {
  Log::SetEcho(false);
  Log::Clear();
  Object* zone = Box("FinalPosition", {0, 0, 0}, {6, 4, 10}, true);
  zone->AddComponent<TriggerCheck>();
  Bus({0, 0, 0});
  BusControl()->Parked = true;
  Step(10);
  Log::SetEcho(true);
  int lines = 0;
  for (const auto& l : Log::Lines()) lines += l.text.find("TriggerCheck") != std::string::npos;
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 2);  // its start and its trigger callback, each once
}

class PracticeZoneTest : public WorldTest {};

TEST_F(PracticeZoneTest, AnyColliderSetsTheFirstLessonFlagAndTheZoneGoes) {
  SceneHandler* director = Director();
  Object* area = engine.CreateObject("PracticeArea");
  Object* zone = Box("PracticeZone", {0, 0, 0}, {4, 4, 4}, true, area);
  zone->AddComponent<PracticeTrigger>();
  // Not the bus: a plain untagged box on a body.
  Object* cone = Box("Cone", {0, 0, 0}, {1, 1, 1});
  Kinematic(cone);
  Ref<Object> areaRef = area;
  Step();  // enter
  EXPECT_FALSE(director->InstructionPark1);
  Step();  // first stay
  EXPECT_TRUE(director->InstructionPark1);
  EXPECT_FALSE(areaRef) << "the practice zone's root object is removed";
  Step(3);
  EXPECT_EQ(engine.Find("PracticeArea"), nullptr);
}

}  // namespace
}  // namespace ks::worldtest
