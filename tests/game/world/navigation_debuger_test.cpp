// The route line: registered before the level director's start, drawn along a path on the
// navigation mesh to its target, recomputed once a second (so a new target or a new path
// shows within a second), hidden while there is no path; on roads only, where a park beside
// them is the shortcut, leaving them only for a target off them.
#include "game/world/navigation_debuger.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/nav/navigation.h"
#include "engine/render/components/line_renderer.h"

namespace ks {
namespace {

constexpr double kFrame = 1.0 / 60;

// Stands for the level director: its start points the route line at the pick-up stop.
class RouteDirector : public Component {
  KS_COMPONENT(RouteDirector, Component)

public:
  Ref<Object> stop;
  bool sawInstance = false;
  void Start() override {
    sawInstance = bool(NavigationDebuger::Instance);
    if (sawInstance) NavigationDebuger::Instance->Target = stop;
  }
};
void RouteDirector::Reflect(ClassBuilder<RouteDirector>&) {}
KS_DEFINE_COMPONENT(RouteDirector)

class RouteLineTest : public ::testing::Test {
protected:
  RouteLineTest() {
    NavGeometry g;
    g.AddQuad({0, 0, 0}, 40, 40);
    std::string error;
    auto mesh = NavMesh::Build(g, NavBuildSettings{}, &error);
    EXPECT_NE(mesh, nullptr) << error;
    engine.AddModule(std::make_unique<NavigationSystem>(engine)).SetMesh(std::move(mesh));
    a = Point("StopA", {10, 0, 10});
    b = Point("StopB", {-10, 0, 10});
  }
  Object* Point(const std::string& name, const Vec3& p) {
    Object* o = engine.CreateObject(name);
    o->SetPosition(p);
    return o;
  }
  NavigationDebuger* Line(Object* target) {
    Object* bus = Point("PlayerBus", {0, 0, -15});
    drawn = bus->AddComponent<LineRenderer>();
    auto* line = bus->AddComponent<NavigationDebuger>();
    line->Target = target;
    return line;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
  }
  static float EndDistance(const NavigationDebuger& line, const Object* to) {
    const auto& p = line.linerenderer->positions;
    if (p.empty()) return 1e9f;
    return glm::distance(Vec3(p.back().x, 0, p.back().z), Vec3(to->position().x, 0, to->position().z));
  }

  Engine engine;
  LineRenderer* drawn = nullptr;
  Object* a = nullptr;
  Object* b = nullptr;
};

TEST_F(RouteLineTest, RegistersBeforeTheDirectorStartsAndDrawsThePath) {
  // The director's object comes first, so creation order alone would start it first.
  auto* director = engine.CreateObject("SceneHandler")->AddComponent<RouteDirector>();
  director->stop = b;
  NavigationDebuger* line = Line(a);
  Frames(1);
  EXPECT_TRUE(director->sawInstance);
  EXPECT_EQ(NavigationDebuger::Instance.get(), line);
  EXPECT_EQ(line->Target.get(), b);
  // The start computed the path to the scene's own target, A.
  EXPECT_EQ(line->linerenderer.get(), drawn);
  EXPECT_TRUE(line->haspath);
  EXPECT_TRUE(drawn->enabled());
  ASSERT_GE(drawn->positions.size(), 2u);
  EXPECT_LT(EndDistance(*line, a), 0.5f);
  EXPECT_LT(glm::distance(drawn->positions.front(), Vec3(0, 0, -15)), 0.5f);
  EXPECT_EQ(drawn->positions, line->Path.corners);
}

TEST_F(RouteLineTest, ANewTargetShowsAtTheNextOnceASecondComputation) {
  NavigationDebuger* line = Line(a);
  Frames(30);  // half a second in
  NavigationDebuger::Instance->Target = b;
  Frames(25);
  EXPECT_LT(EndDistance(*line, a), 0.5f) << "still the old target before the second is up";
  Frames(10);
  EXPECT_LT(EndDistance(*line, b), 0.5f) << "the new target within the second";
}

TEST_F(RouteLineTest, RecomputesOnceASecondNotEveryFrame) {
  NavigationDebuger* line = Line(a);
  std::set<float> ends;
  for (int f = 0; f < 200; ++f) {  // 3.33 s
    a->SetPosition({-10 + float(f) * 0.1f, 0, 10});  // the target moves every frame
    engine.Frame(kFrame);
    ends.insert(drawn->positions.back().x);
    EXPECT_GE(line->elapsed, 0.0f);
    EXPECT_LE(line->elapsed, 1.0f);
  }
  EXPECT_EQ(ends.size(), 4u) << "the start's path and one a second after it";
}

TEST_F(RouteLineTest, HiddenWithoutAPathAndBackWithinASecondOfOne) {
  Object* far = Point("OffTheMap", {500, 0, 500});
  NavigationDebuger* line = Line(far);
  Frames(2);
  EXPECT_FALSE(line->haspath);
  EXPECT_FALSE(drawn->enabled());

  far->SetPosition({5, 0, 5});
  int frames = 0;
  while (!drawn->enabled() && frames < 120) {
    engine.Frame(kFrame);
    ++frames;
  }
  EXPECT_LE(frames, 61);
  EXPECT_LT(EndDistance(*line, far), 0.5f);

  // A target that is destroyed hides the line rather than pointing at where it was.
  engine.Destroy(far);
  Frames(61);
  EXPECT_FALSE(drawn->enabled());
}

TEST_F(RouteLineTest, WithoutALineRendererTheRouteIsStillKept) {
  Object* bus = Point("PlayerBus", {0, 0, -15});
  auto* line = bus->AddComponent<NavigationDebuger>();
  line->Target = a;
  Log::SetEcho(false);
  Frames(2);
  Log::SetEcho(true);
  EXPECT_TRUE(line->haspath);
  EXPECT_FALSE(line->Path.corners.empty());
}

// A road in a U round a park (the 32 m shortcut between the arms' ends; the road is 90 m)
// and a forecourt off the right arm.
class RouteAreasTest : public RouteLineTest {
protected:
  RouteAreasTest() {
    NavGeometry g;
    g.AddQuad({-16, 0, 0}, 8, 40, 0, NavArea::Road);
    g.AddQuad({16, 0, 0}, 8, 40, 0, NavArea::Road);
    g.AddQuad({0, 0, 16}, 24, 8, 0, NavArea::Road);
    g.AddQuad({0, 0, -4}, 24, 32, 0, NavArea::Park);
    g.AddQuad({25, 0, 0}, 10, 12, 0, NavArea::Forecourt);
    std::string error;
    auto mesh = NavMesh::Build(g, NavBuildSettings{}, &error);
    EXPECT_NE(mesh, nullptr) << error;
    engine.module<NavigationSystem>()->SetMesh(std::move(mesh));
  }
  // Metres of the drawn line further than `margin` inside the park.
  float InPark(float margin) const {
    const auto& p = drawn->positions;
    float inside = 0;
    for (std::size_t i = 1; i < p.size(); ++i) {
      const int steps = 200;
      for (int k = 0; k < steps; ++k) {
        const Vec3 q = glm::mix(p[i - 1], p[i], (float(k) + 0.5f) / steps);
        if (q.x > -12 + margin && q.x < 12 - margin && q.z > -20 + margin && q.z < 12 - margin)
          inside += glm::distance(p[i - 1], p[i]) / steps;
      }
    }
    return inside;
  }
  float Length() const {
    float sum = 0;
    for (std::size_t i = 1; i < drawn->positions.size(); ++i) sum += glm::distance(drawn->positions[i - 1], drawn->positions[i]);
    return sum;
  }
};

TEST_F(RouteAreasTest, KeepsToTheRoadWhereTheParkIsTheShortcut) {
  Object* stop = Point("Stop", {16, 0, -16});
  NavigationDebuger* line = Line(stop);
  line->gameObject()->SetPosition({-16, 0, -16});
  Frames(1);
  ASSERT_TRUE(line->haspath);
  EXPECT_EQ(line->Path.status, NavMeshPathStatus::PathComplete);
  EXPECT_LT(EndDistance(*line, stop), 0.5f);
  EXPECT_GT(Length(), 75.0f);
  EXPECT_EQ(InPark(0.6f), 0.0f);
  // The same mesh's shortest path does take the park: the line's is a choice, not the map.
  NavMeshPath any;
  ASSERT_TRUE(NavigationSystem::CalculatePath(engine, {-16, 0, -16}, stop->position(), any));
  EXPECT_EQ(any.corners.size(), 2u);
}

TEST_F(RouteAreasTest, ATargetOffTheRoadIsStillShownTheWay) {
  // On the forecourt, and in the park: neither is a road, both are still shown the way.
  Object* pumps = Point("Pumps", {26, 0, 2});
  NavigationDebuger* line = Line(pumps);
  line->gameObject()->SetPosition({-16, 0, -16});
  Frames(1);
  ASSERT_TRUE(line->haspath);
  EXPECT_EQ(line->Path.status, NavMeshPathStatus::PathComplete);
  EXPECT_LT(EndDistance(*line, pumps), 0.5f);
  EXPECT_EQ(InPark(0.6f), 0.0f) << "the forecourt is reached by road";

  Object* bench = Point("Bench", {0, 0, 8});  // 4 m into the park from the top road
  line->Target = bench;
  Frames(61);
  ASSERT_TRUE(line->haspath);
  EXPECT_EQ(line->Path.status, NavMeshPathStatus::PathComplete);
  EXPECT_LT(EndDistance(*line, bench), 0.5f);
}

}  // namespace
}  // namespace ks
