// scenes/Level0.scene.json as the game loads it: read through the scene reader with the
// generators registered, loaded into an engine with physics and navigation, and run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/anim/path_tween.h"
#include "engine/app/app.h"
#include "engine/prefs/player_prefs.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/install.h"
#include "engine/data/scene_reader.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "scenes/generators/city_plan.h"
#include "game/game.h"
#include "game/level/scene_handler.h"
#include "game/world/pick_up_pessangers.h"
#include "scenes/generators/register.h"
#include "tests/game/support/temp_prefs.h"
#include "tests/game/world_gen/world_gen_fixture.h"


namespace ks::worldgen {
namespace {

namespace fs = std::filesystem;

class Level0Scene : public ::testing::Test {
protected:
  void SetUp() override {
    Log::Clear();
    // A regular level of stage 1: the driving lesson would slow the world down while its
    // trainer speaks.
    PlayerPrefs::SetInt("CurrentStage", 1);
    // The scene holds the game's own components too: install the game as the app does.
    engine_ = std::make_unique<Engine>();
    InstallEngine(*engine_, KS_SOURCE_DIR, /*headless=*/true);
    KerbsideGame().install(*engine_);
    physics_ = engine_->module<PhysicsWorld>();
    nav_ = engine_->module<NavigationSystem>();
  }

  void TearDown() override { engine_.reset(); }

  void Load() {
    std::string error;
    ASSERT_TRUE(engine_->scenes().LoadNow("Level0", &error)) << error;
  }

  test::TempPrefs prefs_{"level0-scene"};
  std::unique_ptr<Engine> engine_;
  PhysicsWorld* physics_ = nullptr;
  NavigationSystem* nav_ = nullptr;
};

TEST_F(Level0Scene, ReadsAsASceneFile) {
  std::string error;
  auto scene = ReadSceneFile(fs::path(KS_SOURCE_DIR) / "scenes" / "Level0.scene.json", engine_->assets(), error);
  ASSERT_NE(scene, nullptr) << error;
  std::vector<std::string> roots;
  for (const auto& r : scene->roots) roots.push_back(r->name());
  // The generated roots come first (the checks below pick them by index); the rest follow.
  ASSERT_GE(roots.size(), 3u);
  EXPECT_EQ(roots[0], "City");
  EXPECT_EQ(roots[1], "InstructionPlace");
  EXPECT_NE(std::find(roots.begin(), roots.end(), "Navigation"), roots.end());
  EXPECT_NE(scene->roots[0]->Find("Positions/StartParking"), nullptr);
  EXPECT_NE(scene->roots[1]->Find("PracticeZone"), nullptr);
  EXPECT_FALSE(scene->roots[1]->activeSelf());  // the director shows it in the driving lesson only
}

TEST_F(Level0Scene, LoadsIntoAWorldWithPhysicsAndNavigation) {
  Load();
  Engine& e = *engine_;
  // Found by name and tag as the level's components find them.
  ASSERT_NE(e.Find("Positions"), nullptr);
  ASSERT_NE(e.Find("Terrain"), nullptr);
  EXPECT_EQ(e.FindWithTag("Terrain"), e.Find("Terrain"));
  ASSERT_NE(e.Find("EnvironmentBase"), nullptr);
  EXPECT_NE(e.Find("PumpsAndWorkshops"), nullptr);
  EXPECT_EQ(e.Find("Lights"), nullptr);  // inactive until night
  ASSERT_NE(e.FindPath("/City/Lights"), nullptr);
  EXPECT_GT(e.FindGameObjectsWithTag("Building").size(), 100u);

  // The shipped mesh is in use, and paths run between a level's markers in the live world.
  ASSERT_NE(nav_->mesh(), nullptr);
  for (auto [stage, level] : gen::CatalogueLevels()) {
    Object* from = e.FindPath("/City/Positions/" + gen::MarkerName(stage, level, false));
    Object* to = e.FindPath("/City/Positions/" + gen::MarkerName(stage, level, true));
    ASSERT_TRUE(from && to);
    NavMeshPath path;
    EXPECT_TRUE(NavigationSystem::CalculatePath(e, from->position(), to->position(), path)) << from->name();
  }
}

TEST_F(Level0Scene, TrafficDrivesItsLanesAndAFixedStepIsTimed) {
  Load();
  Engine& e = *engine_;
  const std::vector<Area> roads = RoadAreas(*e.Find("City"));
  std::vector<Object*> cars;
  for (Object* o : e.Find("Traffic")->Children())
    if (o->GetComponent<PathTween>()) cars.push_back(o);
  ASSERT_FALSE(cars.empty());
  std::vector<Vec3> last;
  std::vector<float> travelled(cars.size(), 0.0f);
  for (Object* c : cars) last.push_back(c->position());

  // Ten seconds of play: every car moves on (a loop may bring it back, and the traffic
  // behaviour stops it behind others for a while), and stays on the road.
  for (int f = 0; f < 600; ++f) {
    e.Frame(1.0 / 60.0);
    if (f % 30 != 0) continue;
    for (std::size_t k = 0; k < cars.size(); ++k) {
      ASSERT_TRUE(OnRoad(roads, Flat(cars[k]->position()))) << cars[k]->name() << " left the road";
      travelled[k] += glm::distance(last[k], cars[k]->position());
      last[k] = cars[k]->position();
    }
  }
  for (std::size_t k = 0; k < cars.size(); ++k) EXPECT_GT(travelled[k], 20.0f) << cars[k]->name();

  // One fixed step of the loaded world, frame by frame (each 0.02 s frame runs one step).
  std::vector<double> frame, step;
  for (int k = 0; k < 300; ++k) {
    auto t0 = std::chrono::steady_clock::now();
    e.Frame(0.02);
    auto t1 = std::chrono::steady_clock::now();
    physics_->OnFixedStep(e);
    auto t2 = std::chrono::steady_clock::now();
    frame.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    step.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("Level0: %zu objects; median frame with one fixed step %.1f us, physics step alone %.1f us (budget 200 us)\n",
              e.objectCount(), median(frame), median(step));
}

// The catalogue names each passenger level's first pick-up stop, and the whole trip through
// its stops is a drive the stage's tank covers (a fifteenth of a unit a metre, a quarter
// kept for the low-fuel warning).
TEST_F(Level0Scene, PassengerLevelsStartAtTheirPickUpStopAndTheTankCoversTheTrip) {
  Load();
  Engine& e = *engine_;
  auto* director = e.FindObjectOfType<SceneHandler>(true);
  ASSERT_NE(director, nullptr);
  auto record = [&](int stage, int level) -> const Levels* {
    const std::vector<Levels>& list = stage == 0 ? director->levels : director->MyStages[std::size_t(stage - 1)].AllLevels;
    return level < int(list.size()) ? &list[std::size_t(level)] : nullptr;
  };
  for (const gen::PassengerTrip& t : gen::PassengerTrips()) {
    SCOPED_TRACE(testing::Message() << "stage " << t.stage << " level " << t.level);
    const Levels* r = record(t.stage, t.level);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->PickDropLocations.size(), 1u);
    Object* stop = r->PickDropLocations.front().PickLocation.get();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop, e.FindPath("/City/Stops/" + gen::StopName(t.stage, t.level, true, 0)));
    if (t.stage == 0) {
      EXPECT_TRUE(r->HaveAPickDrop);
    }

    // Start, then stop by stop as each one reveals the next, to the trip's last drop.
    const int fuel = t.stage == 0 ? director->FuelStageZero : director->MyStages[std::size_t(t.stage - 1)].Fuel;
    Vec3 from = r->StartPosition->position();
    double length = 0;
    int pickups = 0;
    while (stop) {
      NavMeshPath path;
      ASSERT_TRUE(NavigationSystem::CalculatePath(e, from, stop->position(), path)) << stop->name();
      EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << stop->name();
      for (std::size_t i = 1; i < path.corners.size(); ++i) length += double(glm::length(path.corners[i] - path.corners[i - 1]));
      from = stop->position();
      const auto* p = stop->GetChild(0)->GetComponent<PickUpPessangers>();
      ASSERT_NE(p, nullptr) << stop->name();
      pickups += p->PassangerPick ? 1 : 0;
      stop = p->PassangerPick ? p->NextDestination.get() : p->NextPickupLocation.get();
    }
    EXPECT_EQ(pickups, t.pickups);
    EXPECT_LT(length / 15, 0.75 * fuel) << "trip of " << length << " m";
  }
  // Stage 0's other levels carry no passengers; the repeated levels of stages 1 to 3 (4 to 6
  // replay 1 to 3) pick up where the levels they repeat do.
  for (int l = 0; l < int(director->levels.size()); ++l)
    EXPECT_EQ(director->levels[std::size_t(l)].HaveAPickDrop, l == 2) << "stage 0 level " << l;
  for (int s = 1; s <= 3; ++s)
    for (int l = 4; l <= 6; ++l) {
      const Levels* r = record(s, l);
      ASSERT_TRUE(r && !r->PickDropLocations.empty()) << "stage " << s << " level " << l;
      EXPECT_EQ(r->PickDropLocations.front().PickLocation.get(), record(s, l - 3)->PickDropLocations.front().PickLocation.get());
    }

  // Playing stage 1 level 0: once the level has started, only its pick-up stop shows.
  e.Frame(1.0 / 60.0);
  for (Object* stop : e.FindPath("/City/Stops")->Children())
    EXPECT_EQ(stop->activeSelf(), stop->name() == "S1L0Pick") << stop->name();
}

}  // namespace
}  // namespace ks::worldgen
