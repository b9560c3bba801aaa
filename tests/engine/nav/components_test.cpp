// Navigation in a scene: agents walk their objects around obstacles in game time, stop when
// disabled, stopped, paused or destroyed, take their settings and outside moves along, wait
// for a mesh that comes later; surfaces give the mesh from a baked file or from source
// boxes; components compute paths through the system.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/install.h"
#include "engine/nav/navigation.h"
#include "tests/engine/nav/nav_test_world.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using navtest::Flat;

// Runs a NavigationSystem inside a real engine, frame by frame, and checks where agents take their
// objects. The course mesh is built once per suite and shared, while SetUp gives each test a new
// engine and clears its data folder. A test supplies a mesh through SetMesh, a surface or a loaded
// scene, creates agents, and lets time pass with Frames, Step or WalkUntilArrived. Agents move and
// take settings only in fixed steps, so the choice of helper decides whether a change can already
// be seen when it is checked.
constexpr double kFrame = 1.0 / 60.0;
// remainingDistance reports this while there is no planned path, for example before the first step
// or without a mesh.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Looks at x and z only, so height does not matter. The comparison is strict: a point exactly on
// the edge counts as outside.
bool InsideObstacle(Vec3 p) { return std::abs(p.x) < navtest::kObstacleHalf && std::abs(p.z) < navtest::kObstacleHalf; }

// Creates the parent folders first, since opening a file does not. Binary mode keeps the bytes as
// given on every platform.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The obstacle course of nav_test_world.h as NavMeshSource boxes: tops at y = 0.
constexpr const char* kCourseSources = R"(
  { "name": "Ground", "components": [ { "type": "NavMeshSurface" } ],
    "children": [
      { "name": "Floor", "position": [0, -0.1, 0],
        "components": [ { "type": "NavMeshSource", "size": [40, 0.2, 40] } ] },
      { "name": "Block", "position": [0, 2, 0],
        "components": [ { "type": "NavMeshSource", "kind": "Obstacle", "size": [10, 4, 10] } ] },
      { "name": "Island", "position": [40, -0.1, 0],
        "components": [ { "type": "NavMeshSource", "kind": "Walkable", "size": [8, 0.2, 8] } ] } ] })";

class NavComponentsTest : public ::testing::Test {
protected:
  // Runs once per test suite, not per test. NavWalkTest is a suite of its own, so the mesh is
  // built again for it.
  static void SetUpTestSuite() {
    std::string error;
    course_ = NavMesh::Build(navtest::ObstacleCourse(), NavBuildSettings{}, &error);
    ASSERT_NE(course_, nullptr) << error;
  }
  static void TearDownTestSuite() { course_.reset(); }

  void SetUp() override {
    Log::Clear();
    // Each test has its own folder. A parameterized test has a slash in its name, such as
    // ".../Code", which gives a nested folder for each parameter.
    dataRoot_ = fs::path(KS_BINARY_DIR) / "nav_components_test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files from an earlier run would otherwise be found by the loaders.
    fs::remove_all(dataRoot_);
    engine_ = std::make_unique<Engine>();
    // The engine owns the module; nav_ only borrows it and is valid until TearDown resets the
    // engine.
    nav_ = &engine_->AddModule(std::make_unique<NavigationSystem>(*engine_));
  }
  void TearDown() override { engine_.reset(); }

  Engine& engine() { return *engine_; }

  NavMeshAgent* Walker(Vec3 at, const std::string& name = "Walker") {
    Object* o = engine().CreateObject(name);
    // The position is set before the component is added, because the agent is placed on the mesh
    // as soon as it is enabled, at wherever its object then stands.
    o->SetPosition(at);
    return o->AddComponent<NavMeshAgent>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine().Frame(kFrame);
  }
  // Frames until a fixed step has run: agents move, and take new settings, only in those.
  void Step() {
    // A single frame may end without a fixed step, so this waits for the counter to change instead
    // of counting frames. Time must be running, or the loop would not end.
    const uint64_t before = engine().time().fixedStepCount();
    while (engine().time().fixedStepCount() == before) engine().Frame(kFrame);
  }
  // Frames until the agent has arrived; false if it has not within `limit` seconds.
  bool WalkUntilArrived(const NavMeshAgent& a, float limit = 30) {
    // The limit is turned into frames at 60 per second: 30 seconds are 1800 frames.
    for (int i = 0; i < int(limit * 60); ++i) {
      engine().Frame(kFrame);
      // Exactly 0 means arrived. A destination not yet planned gives infinity, so the loop cannot
      // end too early.
      if (a.remainingDistance() == 0) return true;
    }
    return false;
  }
  // Loads a scene of these root objects (JSON object entries) from the test's data root.
  void LoadScene(const std::string& objects) {
    // The file name and the scene name inside must agree, or the reader refuses the file. The
    // objects go in as ready-made JSON, separated by commas if there are several.
    WriteFile(dataRoot_ / "scenes" / "NavCourse.scene.json", R"({ "scene": "NavCourse", "objects": [ )" + objects + " ] }");
    InstallDataReaders(engine(), dataRoot_);
    InstallNavLoaders(engine(), dataRoot_);
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(engine().scenes().LoadNow("NavCourse", &error)) << error;
  }

  static std::shared_ptr<const NavMesh> course_;
  fs::path dataRoot_;
  std::unique_ptr<Engine> engine_;
  NavigationSystem* nav_ = nullptr;
};
std::shared_ptr<const NavMesh> NavComponentsTest::course_;

// ---- walking, with the mesh from each place a scene can have it ---------------------------

enum class MeshFrom { Code, BakedFile, SourceBoxes };

// Adds the origin of the mesh as a parameter, so one test body covers all three ways.
class NavWalkTest : public NavComponentsTest, public ::testing::WithParamInterface<MeshFrom> {};

// Goes through setup by mesh origin, planning in the first fixed step, a walk checked on every
// frame, and the state on arrival. The checks after the switch are the same for each origin.
TEST_P(NavWalkTest, AgentWalksItsObjectAroundTheObstacleAndArrives) {
  const std::string walker = R"({ "name": "Walker", "position": [-15, 0, 1],
      "components": [ { "type": "NavMeshAgent", "speed": 3, "angularSpeed": 360 } ] })";
  switch (GetParam()) {
    case MeshFrom::Code:
      // The mesh is there before the scene loads, so the agent can be placed as it is enabled.
      nav_->SetMesh(course_);
      LoadScene(walker);
      break;
    case MeshFrom::BakedFile: {
      std::string error;
      fs::create_directories(dataRoot_ / "assets" / "nav");
      // The surface names the mesh just "course"; the loader finds it as course.navmesh under
      // assets/nav, so the file must be saved before the scene loads.
      ASSERT_TRUE(course_->Save(dataRoot_ / "assets" / "nav" / "course.navmesh", &error)) << error;
      LoadScene(R"({ "name": "Ground", "components": [ { "type": "NavMeshSurface", "mesh": "course" } ] }, )" + walker);
      break;
    }
    case MeshFrom::SourceBoxes:
      // The walker comes first, so its agent is enabled before there is any mesh.
      LoadScene(walker + ", " + kCourseSources);
      break;
  }
  ASSERT_NE(nav_->mesh(), nullptr);
  Object* o = engine().Find("Walker");
  ASSERT_NE(o, nullptr);
  auto* agent = o->GetComponent<NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->speed, 3);
  EXPECT_TRUE(agent->isOnNavMesh());

  const Vec3 goal{15, 0, -1};
  std::string error;
  // Calls the method by name with a boxed value, so this also covers the route by which operations
  // named in data reach an agent.
  ASSERT_TRUE(agent->CallOperation("SetDestination", Value(goal), &error)) << error;
  EXPECT_TRUE(agent->pathPending());
  // Asking only stores the goal. Nothing is planned until a fixed step runs, so the distance is
  // still unknown.
  EXPECT_EQ(agent->remainingDistance(), kInf);

  Step();
  EXPECT_FALSE(agent->pathPending()) << "planned in the first fixed step after it was asked for";
  EXPECT_TRUE(agent->hasPath());
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  // Measured on the mesh itself from where the object now stands. The agent's own figure may
  // differ by 15 percent, as it need not be worked out in the same way.
  const float pathLength = course_->CalculatePath(o->position(), goal).Length();
  EXPECT_NEAR(agent->remainingDistance(), pathLength, 0.15f * pathLength);
  EXPECT_LT(Flat(agent->destination(), goal), 0.1f);

  float maxSpeed = 0, lastRemaining = agent->remainingDistance();
  Vec3 last = o->position();
  bool arrived = false;
  for (int i = 0; i < 30 * 60 && !arrived; ++i) {
    const uint64_t steps = engine().time().fixedStepCount();
    Frames(1);
    // Game time the agent really moved in this frame. With a fixed step of 0.02 s, for instance,
    // some frames of 1/60 s run no step; walked is then 0 and the object should have stayed in
    // place.
    const float walked = float(engine().time().fixedStepCount() - steps) * engine().time().fixedDeltaTime();
    const Vec3 p = o->position();
    ASSERT_FALSE(InsideObstacle(p)) << "walked through the obstacle at frame " << i;
    const Vec3 v = agent->velocity();
    maxSpeed = std::max(maxSpeed, glm::length(v));
    // Slow frames are left out: near zero the direction means little, and normalizing a zero
    // vector would divide by zero.
    if (glm::length(v) > 1) {
      EXPECT_NEAR(Flat(p, last), glm::length(Vec2(v.x, v.z)) * walked, 0.02) << "the object follows its agent, frame " << i;
      // The first second is left for turning towards the path.
      if (i > 60) {
        const float facing = glm::dot(glm::normalize(Vec2(o->forward().x, o->forward().z)), glm::normalize(Vec2(v.x, v.z)));
        // The dot product of two unit vectors is the cosine of the angle between them, so 0.9
        // allows about 26 degrees off the walking direction.
        EXPECT_GT(facing, 0.9f) << "faces where it walks, frame " << i;
      }
    }
    // The distance may not grow by more than 0.05 from one frame to the next, which would mean a
    // detour or a restart.
    ASSERT_LE(agent->remainingDistance(), lastRemaining + 0.05f);
    lastRemaining = agent->remainingDistance();
    last = p;
    arrived = agent->remainingDistance() == 0;
  }
  ASSERT_TRUE(arrived);
  EXPECT_LT(Flat(o->position(), goal), 0.15f);
  // A small margin over the speed of 3 set in the scene.
  EXPECT_LE(maxSpeed, 3.05f);
  // Arriving does not drop the path; only the distance left tells that the walk is over.
  EXPECT_TRUE(agent->hasPath());
  EXPECT_FALSE(agent->pathPending());
}

// The names returned here end up in the test names and so also in each case's data folder.
INSTANTIATE_TEST_SUITE_P(MeshFrom, NavWalkTest, ::testing::Values(MeshFrom::Code, MeshFrom::BakedFile, MeshFrom::SourceBoxes),
                         [](const auto& info) -> std::string {
                           switch (info.param) {
                             case MeshFrom::Code: return "Code";
                             case MeshFrom::BakedFile: return "BakedFile";
                             case MeshFrom::SourceBoxes: return "SourceBoxes";
                           }
                           return "?";
                         });

// ---- game time ------------------------------------------------------------------------------

TEST_F(NavComponentsTest, AgentsMoveInGameTime) {
  nav_->SetMesh(course_);
  NavMeshAgent* agent = Walker({-15, 0, -15});
  Object& o = agent->object();
  ASSERT_TRUE(agent->SetDestination({15, 0, -15}));
  Frames(60);  // up to speed

  const Vec3 before = o.position();
  const float remaining = agent->remainingDistance();
  // Frames go on running at scale 0, but no game time passes, so the position can be compared
  // exactly.
  engine().time().SetTimeScale(0);
  Frames(60);
  EXPECT_EQ(o.position(), before) << "a paused game holds its walkers";
  EXPECT_EQ(agent->remainingDistance(), remaining);

  engine().time().SetTimeScale(1);
  Frames(30);
  // Distance covered by 30 frames at full scale, the yardstick for the slow run. The route along z
  // = -15 is straight and clear of the obstacle, so speed stays even over both measurements.
  const float normal = Flat(o.position(), before);
  const Vec3 mid = o.position();
  engine().time().SetTimeScale(0.5f);
  Frames(30);
  const float slow = Flat(o.position(), mid);
  // If the normal run covers 1.75, the slow one must come to 0.875, give or take 0.0875.
  EXPECT_NEAR(slow, normal * 0.5f, normal * 0.05f) << "slow motion slows them";
}

// ---- stopping and going on --------------------------------------------------------------------

TEST_F(NavComponentsTest, AgentStopsWhileDisabledInactiveOrStoppedAndThenGoesOn) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    // Passing false undoes the stop.
    void (*stop)(NavMeshAgent&, bool stop);
    // Agents still in the crowd while stopped: a disabled or inactive one leaves it, while
    // isStopped keeps its place.
    int placedWhileStopped;
  };
  const Case cases[] = {
      {"disabled", [](NavMeshAgent& a, bool s) { a.SetEnabled(!s); }, 0},
      {"object inactive", [](NavMeshAgent& a, bool s) { a.gameObject()->SetActive(!s); }, 0},
      {"isStopped", [](NavMeshAgent& a, bool s) { a.SetIsStopped(s); }, 1},
  };
  nav_->SetMesh(course_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshAgent* agent = Walker({-15, 0, -15}, c.name);
    Object& o = agent->object();
    const Vec3 goal{15, 0, -15};
    ASSERT_TRUE(agent->SetDestination(goal));
    Frames(30);
    // Makes sure the agent was really walking, or standing still later would prove nothing.
    ASSERT_GT(Flat(o.position(), {-15, 0, -15}), 0.5f);

    c.stop(*agent, true);
    Frames(60);  // a stopped agent brakes first
    EXPECT_EQ(nav_->placedAgentCount(), c.placedWhileStopped);
    const Vec3 held = o.position();
    Frames(60);
    EXPECT_LT(Flat(o.position(), held), 1e-4f);

    c.stop(*agent, false);
    ASSERT_TRUE(WalkUntilArrived(*agent)) << "goes on to the destination it had";
    EXPECT_LT(Flat(o.position(), goal), 0.15f);
    // The cases share one engine, so each walker is removed, with a frame to carry it out;
    // otherwise the next case would count it too.
    engine().Destroy(agent->gameObject());
    Frames(1);
  }
}

TEST_F(NavComponentsTest, DestroyedAgentsLeaveTheCrowd) {
  nav_->SetMesh(course_);
  NavMeshAgent* a = Walker({-15, 0, -15}, "A");
  NavMeshAgent* b = Walker({-15, 0, 15}, "B");
  a->SetDestination({15, 0, -15});
  b->SetDestination({15, 0, 15});
  Frames(10);
  ASSERT_EQ(nav_->placedAgentCount(), 2);
  // Fetched while the component still exists; a must not be used after its destruction.
  Object* aObject = a->gameObject();
  engine().Destroy(a);  // the component only
  engine().Destroy(b->gameObject());
  // Destruction is checked after a frame has run. Removing the component and removing the whole
  // object must both empty the crowd.
  Frames(1);
  EXPECT_EQ(nav_->placedAgentCount(), 0);
  EXPECT_EQ(aObject->GetComponent<NavMeshAgent>(), nullptr);
  Frames(10);  // nothing left refers to them
}

// ---- settings and outside moves -----------------------------------------------------------------

TEST_F(NavComponentsTest, SettingsChangedWhileWalkingTakeEffectAndKeepTheDestination) {
  Log::SetEcho(false);
  nav_->SetMesh(course_);
  NavMeshAgent* agent = Walker({-15, 0, -15});
  const Vec3 goal{15, 0, -15};
  agent->SetDestination(goal);
  Frames(30);

  // A plain field write; the system picks it up in a later fixed step. Sixty frames also leave
  // time to slow down from the earlier speed.
  agent->speed = 1;
  Frames(60);
  EXPECT_LE(glm::length(agent->velocity()), 1.02f);
  EXPECT_GT(glm::length(agent->velocity()), 0.9f);

  agent->speed = -1;
  Step();
  EXPECT_TRUE(Log::Contains("NavMeshAgent.speed -1 is negative")) << "refused with the field named";
  EXPECT_NEAR(glm::length(agent->velocity()), 1, 0.02f) << "keeps the speed it had";
  // The bad value stays in the field, so clearing the log and running on shows that it is not
  // reported again in each step.
  Log::Clear();
  Frames(5);
  EXPECT_FALSE(Log::Contains("speed")) << "logged once";

  agent->speed = 3.5f;
  agent->stoppingDistance = 3;  // taken by a new crowd agent in the same spot
  ASSERT_TRUE(WalkUntilArrived(*agent));
  // Arrival now counts 3 units before the goal, so the remaining distance reaches 0 while the
  // object stands short of it.
  EXPECT_NEAR(Flat(agent->object().position(), goal), 3, 0.5f);
  // The destination stays the real goal and is not moved to the stopping point.
  EXPECT_LT(Flat(agent->destination(), goal), 0.1f);
  Log::SetEcho(true);
}

TEST_F(NavComponentsTest, AnAgentWithBadSettingsWaitsOffTheMeshUntilFixed) {
  Log::SetEcho(false);
  nav_->SetMesh(course_);
  Object* o = engine().CreateObject("Wide");
  o->SetPosition({-15, 0, -15});
  auto* agent = o->AddComponent<NavMeshAgent>();
  agent->radius = 50;  // wider than the crowd allows; the agent was placed with the default on enable
  Step();
  EXPECT_TRUE(Log::Contains("NavMeshAgent.radius 50 is outside")) << "refused while placed";
  EXPECT_TRUE(agent->isOnNavMesh());

  agent->SetEnabled(false);
  // Enabling again forces a new placement, this time with the bad radius already set, unlike the
  // first one.
  agent->SetEnabled(true);
  EXPECT_FALSE(agent->isOnNavMesh()) << "not placed with a radius it cannot have";
  // True means the goal was accepted, not that the agent can walk; it stays pending until there is
  // a valid placement.
  EXPECT_TRUE(agent->SetDestination({15, 0, -15})) << "kept for when it is placed";
  Frames(5);
  EXPECT_TRUE(agent->pathPending());
  EXPECT_EQ(agent->remainingDistance(), kInf);

  agent->radius = 0.5f;
  // Correcting the field is enough: the agent gets placed and walks to the stored goal without
  // being enabled or sent again.
  ASSERT_TRUE(WalkUntilArrived(*agent));
  // A coordinate that is not a number is refused at once instead of being stored.
  EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
  EXPECT_TRUE(Log::Contains("is not a point"));
  Log::SetEcho(true);
}

TEST_F(NavComponentsTest, MovingTheObjectByCodeTakesItsAgentAlong) {
  nav_->SetMesh(course_);
  NavMeshAgent* agent = Walker({-15, 0, -15});
  Object& o = agent->object();
  const Vec3 goal{15, 0, 15};
  agent->SetDestination(goal);
  Frames(30);

  // Written straight to the object between frames, so the system must notice the difference and
  // move the agent, not write the old place back.
  o.SetPosition({-15, 0, 15});
  Frames(1);
  EXPECT_LT(Flat(o.position(), {-15, 0, 15}), 0.2f) << "not pulled back to where the agent was";
  EXPECT_TRUE(agent->hasPath() || agent->pathPending());

  // Aiming the object each frame turns it but never restarts its agent.
  for (int i = 0; i < 60; ++i) {
    o.SetEulerAngles({0, float(i * 7), 0});
    Frames(1);
  }
  // A restart on each turn would keep the agent from getting up to speed, so moving faster than 3
  // shows that rotation alone is not taken as a move.
  EXPECT_GT(glm::length(agent->velocity()), 3);
  ASSERT_TRUE(WalkUntilArrived(*agent));
  EXPECT_LT(Flat(o.position(), goal), 0.15f);
}

TEST_F(NavComponentsTest, WarpMovesAtOnceAndDropsTheDestination) {
  Log::SetEcho(false);
  nav_->SetMesh(course_);
  NavMeshAgent* agent = Walker({-15, 0, -15});
  agent->SetDestination({15, 0, -15});
  Frames(30);

  ASSERT_TRUE(agent->Warp({10, 0, 12}));
  // Checked before any frame runs: Warp moves the object itself and does not wait for the next
  // step.
  EXPECT_LT(Flat(agent->object().position(), {10, 0, 12}), 0.05f);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_FALSE(agent->pathPending());
  Frames(30);
  EXPECT_LT(Flat(agent->object().position(), {10, 0, 12}), 0.05f) << "goes nowhere without a destination";

  // The floor ends at z = 20, so z = 100 has no mesh near it. A refused warp leaves the object and
  // its placement as they were.
  EXPECT_FALSE(agent->Warp({0, 0, 100})) << "off the mesh";
  EXPECT_LT(Flat(agent->object().position(), {10, 0, 12}), 0.05f);
  EXPECT_TRUE(agent->isOnNavMesh());
  Log::SetEcho(true);
}

// ---- the mesh coming, going and changing ------------------------------------------------------

TEST_F(NavComponentsTest, AgentWaitsForAMeshAndKeepsItsDestination) {
  NavMeshAgent* agent = Walker({-15, 0, -15});
  const Vec3 goal{15, 0, -15};
  EXPECT_TRUE(agent->SetDestination(goal));
  Frames(5);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_TRUE(agent->pathPending());
  EXPECT_EQ(agent->remainingDistance(), kInf);
  EXPECT_EQ(agent->object().position(), Vec3(-15, 0, -15));

  nav_->SetMesh(course_);
  // Waiting agents are placed within SetMesh itself, with no frame in between.
  EXPECT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(WalkUntilArrived(*agent));

  nav_->SetMesh(nullptr);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_EQ(agent->remainingDistance(), kInf);
  // Taking the mesh away also clears the velocity, so nothing reading it sees an agent still
  // walking.
  EXPECT_EQ(agent->velocity(), Vec3(0));
}

TEST_F(NavComponentsTest, TheLatestEnabledSurfaceWinsOverTheCodeMesh) {
  Log::SetEcho(false);
  nav_->SetMesh(course_);
  // A separate floor far away, baked from its boxes.
  Object* ground = engine().CreateObject("Yard");
  Object* floor = engine().CreateObject("Floor", ground);
  // A box 0.2 high centred at -0.1 has its top at y = 0, and 20 wide around 100 it spans 90 to
  // 110, well away from the course.
  floor->SetPosition({100, -0.1f, 100});
  floor->AddComponent<NavMeshSource>()->size = {20, 0.2f, 20};
  NavMeshAgent* agent = Walker({100, 0, 100});
  EXPECT_FALSE(agent->isOnNavMesh()) << "not near the course";

  // Adding the surface enables it and bakes its mesh on the spot, so the floor and its source must
  // already be in place below it.
  auto* surface = ground->AddComponent<NavMeshSurface>();
  ASSERT_NE(surface->navMesh(), nullptr);
  EXPECT_EQ(nav_->mesh(), surface->navMesh().get());
  EXPECT_TRUE(agent->isOnNavMesh()) << "placed on the new mesh at once";

  surface->SetEnabled(false);
  // With the surface gone the system falls back to the mesh set by code, which has nothing near
  // this agent.
  EXPECT_EQ(nav_->mesh(), course_.get());
  EXPECT_FALSE(agent->isOnNavMesh());

  // A surface with nothing walkable under it gives no mesh and says why.
  Object* empty = engine().CreateObject("Empty");
  empty->AddComponent<NavMeshSurface>();
  EXPECT_TRUE(Log::Contains("no enabled NavMeshSource of kind Walkable"));
  // A surface that failed to give a mesh must not replace the one in use.
  EXPECT_EQ(nav_->mesh(), course_.get());
  Log::SetEcho(true);
}

TEST_F(NavComponentsTest, NavMeshAssetLoaderNamesWhatFailed) {
  // This file exists but holds no valid mesh, so its case fails in reading and not in finding the
  // file.
  WriteFile(dataRoot_ / "assets" / "nav" / "damaged.navmesh", "KSNAVMSH but not really");
  InstallNavLoaders(engine(), dataRoot_);
  // The first two cases must name the file at fault; the last two are refused for the asset name
  // itself.
  const struct {
    const char* name;
    const char* errorHas;
  } cases[] = {
      {"missing", "missing.navmesh"},
      {"damaged", "damaged.navmesh"},
      {"../escape", "must not contain a path"},
      {"", "must not be empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(engine().assets().Get<NavMeshAsset>(c.name, &error), nullptr);
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
  }
}

// ---- paths for components ---------------------------------------------------------------------

TEST_F(NavComponentsTest, CalculatePathFindsCornersOrSaysThereIsNoPath) {
  nav_->SetMesh(course_);
  const Vec3 from{-15, 0, 1};
  const struct {
    const char* name;
    Vec3 to;
    bool found;
    NavMeshPathStatus status;
  } cases[] = {
      {"around the obstacle", {15, 0, -1}, true, NavMeshPathStatus::PathComplete},
      {"to the island nothing reaches", navtest::kIslandCenter, true, NavMeshPathStatus::PathPartial},
      {"to a point off the mesh", {0, 0, 100}, false, NavMeshPathStatus::PathInvalid},
  };
  NavMeshPath path;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    path.corners.assign(5, Vec3(7));  // left from an earlier computation
    // A partial path also counts as found, so callers have to look at the status to know whether
    // the goal is reached.
    EXPECT_EQ(NavigationSystem::CalculatePath(engine(), from, c.to, path), c.found);
    EXPECT_EQ(path.status, c.status);
    if (!c.found) {
      // The old corners must be gone after a failure, or a caller could follow a path from an
      // earlier call.
      EXPECT_TRUE(path.corners.empty());
      continue;
    }
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_LT(Flat(path.corners.front(), from), 0.1f);
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
      // The middle of each leg stands for the leg. A straight line from (-15, 1) to (15, -1) would
      // have its middle at (0, 0), inside the obstacle.
      const Vec3 mid = (path.corners[i - 1] + path.corners[i]) * 0.5f;
      EXPECT_FALSE(InsideObstacle(mid)) << "leg " << i << " crosses the obstacle";
    }
    if (c.status == NavMeshPathStatus::PathComplete) {
      // Start and end alone make two corners, so a third means at least one turn on the way.
      EXPECT_GE(path.corners.size(), 3u) << "turns around the obstacle";
      EXPECT_LT(Flat(path.corners.back(), c.to), 0.1f);
    } else {
      // The floor ends at x = 20 and the island begins at x = 36, so a path that stays on the
      // floor stops near 20.
      EXPECT_LE(path.corners.back().x, 20.5f) << "ends on the floor it can reach";
    }
  }

  nav_->SetMesh(nullptr);
  // Filled again to show that a missing mesh clears the result just as an unreachable point does.
  path.corners.assign(3, Vec3(1));
  EXPECT_FALSE(NavigationSystem::CalculatePath(engine(), from, {15, 0, -1}, path)) << "no mesh";
  EXPECT_TRUE(path.corners.empty());
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);

  // An engine without the module gets a plain false, so a component may ask for a path whether or
  // not navigation was added.
  Engine bare;
  EXPECT_FALSE(NavigationSystem::CalculatePath(bare, from, {15, 0, -1}, path)) << "no navigation system";
}

}  // namespace
}  // namespace ks
