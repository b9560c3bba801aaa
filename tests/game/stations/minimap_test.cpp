// The corner map: the camera over the bus, the nearest station and workshop markers, and the
// camera's viewport in the HUD element.
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_layout.h"
#include "game/world/minimap.h"
#include "tests/game/stations/station_fixture.h"

namespace ks::stationtest {
namespace {

TEST(MapDistanceMangerMath, MinIndexTakesTheFirstOfTheSmallest) {
  struct Case {
    std::vector<float> a;
    int index;
  };
  for (const Case& c : std::vector<Case>{{{}, 0},
                                         {{7}, 0},
                                         {{3, 1, 2}, 1},
                                         {{2, 2}, 0},
                                         {{5, 4, 4}, 1},
                                         {{INFINITY, 9}, 1}}) {
    EXPECT_EQ(MapDistanceManger::getMinIndex(c.a), c.index) << ::testing::PrintToString(c.a);
  }
}

class MinimapTest : public StationTest {
protected:
  Object* Marker(const std::string& name, Vec3 at) {
    Object* o = engine.CreateObject(name);
    o->SetPosition(at);
    return o;
  }
  MapDistanceManger* Map(std::vector<Object*> fuel, std::vector<Object*> shops) {
    auto* m = engine.CreateObject("MapManager")->AddComponent<MapDistanceManger>();
    for (Object* o : fuel) m->FuelPump.push_back(o);
    for (Object* o : shops) m->Workshop.push_back(o);
    return m;
  }
};

TEST_F(MinimapTest, ShowsOnlyTheNearestOfEachKindOnceASecond) {
  Object* player = MakeBus({0, 0, 0})->gameObject();
  Object* near = Marker("FuelNear", {30, 0, 0});
  Object* far = Marker("FuelFar", {0, 0, 90});
  // Just above the bus but 50 m up: distances count the height, so this one is farther.
  Object* above = Marker("FuelAbove", {0, 50, 5});
  Object* shop = Marker("Workshop0", {-200, 0, 0});
  far->SetActive(false);
  MapDistanceManger* map = Map({far, above, near}, {shop});
  shop->SetActive(false);

  // The first second keeps the scene's visibility; the bus found by its tag.
  Run(0.9);
  EXPECT_EQ(map->Player.get(), player);
  EXPECT_FALSE(far->activeSelf());
  EXPECT_TRUE(near->activeSelf() && above->activeSelf());
  ASSERT_EQ(map->FuelDistance.size(), 1u);
  Run(0.2);
  EXPECT_TRUE(near->activeSelf());
  EXPECT_FALSE(far->activeSelf() || above->activeSelf());
  EXPECT_TRUE(shop->activeSelf());  // the only workshop is the nearest, however far
  ASSERT_EQ(map->FuelDistance.size(), 3u);
  EXPECT_FLOAT_EQ(map->FuelDistance[0], 90);
  EXPECT_FLOAT_EQ(map->FuelDistance[1], std::sqrt(50.0f * 50 + 25));
  EXPECT_FLOAT_EQ(map->FuelDistance[2], 30);

  // The bus drives north: the next refresh follows it, not the frames between.
  Place(player, {0, 0, 80});
  Run(0.5);
  EXPECT_TRUE(near->activeSelf());
  Run(0.6);
  EXPECT_TRUE(far->activeSelf());
  EXPECT_FALSE(near->activeSelf() || above->activeSelf());
}

TEST_F(MinimapTest, TiesKeepTheEarlierMarkerAndEmptyOrBrokenListsAreHarmless) {
  MakeBus({0, 0, 0});
  Object* first = Marker("First", {0, 0, 40});
  Object* second = Marker("Second", {40, 0, 0});
  Object* gone = Marker("Gone", {1, 0, 0});
  MapDistanceManger* map = Map({gone, first, second}, {});
  engine.Destroy(gone);
  Run(1.1);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
  EXPECT_TRUE(map->WorkshopDistanc.empty());
  ASSERT_EQ(map->FuelDistance.size(), 3u);
  EXPECT_TRUE(std::isinf(map->FuelDistance[0]));
}

TEST_F(MinimapTest, CameraFollowsTheBusAtSeventyMetresWhateverItsHeight) {
  Object* player = MakeBus({10, 0, -5})->gameObject();
  Object* camera = engine.CreateObject("MapCamera");
  camera->SetEulerAngles({90, 0, 0});
  camera->AddComponent<MapCameraMovement>();
  Step();
  EXPECT_EQ(camera->position(), Vec3(10, 70, -5));
  // Flying high above the city.
  Place(player, {-40, 150, 25});
  Step();
  EXPECT_EQ(camera->position(), Vec3(-40, 70, 25));
  EXPECT_LT(glm::distance(camera->eulerAngles(), Vec3(90, 0, 0)), 1e-3f);
}

TEST_F(MinimapTest, ViewportIsTheHudElementsSquareOnEveryScreen) {
  auto& input = engine.AddModule(std::make_unique<Input>());
  Object* cameraObject = engine.CreateObject("MapCamera");
  auto* camera = cameraObject->AddComponent<CameraComponent>();
  Object* canvas = engine.CreateObject("MapCanvas");
  auto* c = canvas->AddComponent<Canvas>();
  c->matchWidthOrHeight = 1;
  Object* frame = engine.CreateObject("MapScreen", canvas);
  frame->AddComponent<UIRect>()->Anchor({0, 1}, {0, 1}).Pivot({0, 1}).At({16, -16}).Size({158.4f, 158.4f});
  frame->AddComponent<MapViewport>()->mapCamera = camera;
  for (Vec2 screen : {Vec2(1280, 720), Vec2(2340, 1080), Vec2(2048, 1536)}) {
    SCOPED_TRACE(::testing::PrintToString(screen.x));
    input.SetScreenSize(screen);
    Step();
    const Vec4 r = camera->rect;
    EXPECT_NEAR(r.w, 0.22f, 1e-4f);                            // 22% of the height
    EXPECT_NEAR(r.z * screen.x, r.w * screen.y, 0.01f);         // square in pixels
    EXPECT_NEAR(r.x * screen.x, 16 * screen.y / 720, 0.01f);    // the margin scales with the height
    EXPECT_NEAR((1 - r.y - r.w) * screen.y, 16 * screen.y / 720, 0.01f);
  }
}

}  // namespace
}  // namespace ks::stationtest
