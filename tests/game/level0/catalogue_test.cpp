// The level catalogue of the scene: every level a player can reach starts on the road,
// leads somewhere the route line can find, and the stage's tank carries the bus there.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/nav/navigation_system.h"
#include "game/level/scene_handler.h"
#include "game/world/service_stations.h"
#include "tests/game/level0/level0_fixture.h"

namespace ks::level0 {
namespace {

struct Entry {
  int stage, level;
  const Levels* record;
  int fuel;
};

class Catalogue : public Level0Test {
protected:
  SceneHandler& Director() {
    auto* h = engine().FindObjectOfType<SceneHandler>(true);
    if (!h) throw std::runtime_error("no SceneHandler in Level0");
    return *h;
  }
  // The levels normal play reaches: stage 0's list, 0 to 3 of every other stage and the
  // replay level 7 of the driving stages 1 to 3.
  std::vector<Entry> Reachable() {
    SceneHandler& h = Director();
    std::vector<Entry> out;
    for (int l = 0; l < int(h.levels.size()); ++l) out.push_back({0, l, &h.levels[std::size_t(l)], h.FuelStageZero});
    for (int s = 1; s <= int(h.MyStages.size()); ++s) {
      const Stages& st = h.MyStages[std::size_t(s - 1)];
      for (int l : {0, 1, 2, 3, 7})
        if (l < int(st.AllLevels.size()) && (l < 4 || s <= 3)) out.push_back({s, l, &st.AllLevels[std::size_t(l)], st.Fuel});
    }
    return out;
  }
};

TEST_F(Catalogue, HasTheShapeTheProgressionNeeds) {
  Play(0, 1);
  SceneHandler& h = Director();
  EXPECT_EQ(h.levels.size(), 8u) << "level 7 is the damage lesson; the list's length fixes the replay level";
  ASSERT_EQ(h.MyStages.size(), 7u);
  for (int s = 1; s <= 7; ++s)
    EXPECT_EQ(h.MyStages[std::size_t(s - 1)].AllLevels.size(), s <= 3 ? 8u : 4u) << "stage " << s;
}

TEST_F(Catalogue, EveryLevelStartsOnTheMeshAndItsDestinationIsReachableOnOneTank) {
  Play(0, 1);
  for (const Entry& e : Reachable()) {
    SCOPED_TRACE(testing::Message() << "stage " << e.stage << " level " << e.level);
    const Object* start = e.record->StartPosition.get();
    const Object* final = e.record->FinalPosition.get();
    ASSERT_TRUE(start && final);
    EXPECT_NE(start, final);
    NavMeshPath path;
    ASSERT_TRUE(NavigationSystem::CalculatePath(engine(), start->position(), final->position(), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    double length = 0;
    for (std::size_t i = 1; i < path.corners.size(); ++i) length += double(glm::length(path.corners[i] - path.corners[i - 1]));
    // The driving lesson backs into the practice zone beside its start; every other level is a drive.
    if (e.stage != 0 || e.level != 0) {
      EXPECT_GT(length, 40) << "a level is a drive, not a nudge";
    }
    // The bus burns a fifteenth of a unit per metre; the low-fuel warning comes at a quarter.
    EXPECT_LT(length / 15, 0.75 * e.fuel) << "route of " << length << " m";
  }
}

// The economy: whoever plays through a stage once has earned the dearest service, a full tank
// or a whole repair, so running dry or wrecking the bus never strands a player who plays on.
// Stage 0 pays its first four levels in full; every later stage pays a third of level 3's cash.
TEST_F(Catalogue, OneRoundOfEveryStagePaysForAFullTankOrAWholeRepair) {
  Play(0, 1);
  SceneHandler& h = Director();
  const int dearest = std::max(FuelPrice(0, 100), RepairPrice(0));
  ASSERT_EQ(dearest, 1000);
  int lessons = 0;
  for (int l = 0; l < 4; ++l) lessons += h.levels[std::size_t(l)].LevelCash;
  EXPECT_GE(lessons, dearest) << "stage 0";
  for (int s = 1; s <= int(h.MyStages.size()); ++s)
    EXPECT_GE(h.MyStages[std::size_t(s - 1)].AllLevels[3].LevelCash / 3, dearest) << "stage " << s;
}

TEST_F(Catalogue, PlayingALevelPutsTheBusOnItsStart) {
  for (auto [stage, level] : {std::pair{0, 1}, {0, 3}, {1, 0}, {2, 3}, {5, 2}}) {
    SCOPED_TRACE(testing::Message() << "stage " << stage << " level " << level);
    Play(stage, level);
    SceneHandler& h = Director();
    const Levels* r = h.LevelRecord(stage, level);
    ASSERT_TRUE(r && r->StartPosition);
    const Object* bus = engine().Find("PlayerBus");
    ASSERT_TRUE(bus);
    EXPECT_LT(glm::length(bus->position() - r->StartPosition->position()), 0.5f);
  }
}

TEST_F(Catalogue, OnlyThePlayedLevelsDestinationShowsOnTheCornerMap) {
  Play(1, 2);
  const Levels* r = Director().LevelRecord(1, 2);
  ASSERT_TRUE(r && r->FinalPosition);
  RunSeconds(0.1);
  const Object* pin = r->FinalPosition->Find("MapIcon");
  ASSERT_TRUE(pin);
  EXPECT_TRUE(pin->activeInHierarchy());
  int shown = 0;
  for (Object* marker : engine().Find("Positions")->Children())
    if (const Object* icon = marker->Find("MapIcon"); icon && icon->activeInHierarchy()) ++shown;
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace ks::level0
