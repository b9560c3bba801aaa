// The stations, animations, outlines and corner map with the whole game installed: the real
// classes they reach by name declare those names, the prefabs play with the real bus, and the
// generated city carries the stations' components and map markers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/ui/image.h"
#include "game/game.h"
#include "game/level/general_game_handler.h"
#include "game/level/scene_handler.h"
#include "game/vehicle/bus_control.h"
#include "game/world/border_change.h"
#include "game/world/minimap.h"
#include "game/world/service_stations.h"
#include "scenes/generators/scene_entry.h"
#include "tests/game/support/scene_parts.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

TEST(StationContract, TheRealClassesDeclareWhatTheStationsReach) {
  // The lookups below go through the class registry by name, so the game's classes have to be
  // registered first. No engine is needed for that.
  RegisterGameClasses();
  struct Member {
    const char* cls;
    char what;  // 'f' field, 's' static, 'o' operation
    const char* name;
    Kind kind;  // of the field or static, or of the operation's argument (Int: none)
  };
  // Stations reach these members by their text names, so renaming one in its class would still
  // compile and fail just at run time. A name that stations newly use belongs in this table.
  const Member members[] = {
      {"SceneHandler", 's', "CurrentStage", Kind::Int},
      {"SceneHandler", 's', "CurrentLevel", Kind::Int},
      {"SceneHandler", 's', "Task", Kind::String},
      {"SceneHandler", 's', "FuelRefill", Kind::Bool},
      {"SceneHandler", 's', "HealthRefill", Kind::Bool},
      {"SceneHandler", 's', "FuelRefilledText", Kind::String},
      {"SceneHandler", 's', "RepaiedText", Kind::String},
      {"SceneHandler", 'f', "InstructionGroup", Kind::Object},
      {"SceneHandler", 'o', "LevelComplete", Kind::Int},
      {"SceneHandler", 'o', "ShowSmallInstruction", Kind::String},
      {"SceneHandler", 'o', "HideSmallInstruction", Kind::Int},
      {"GeneralGameHandler", 'o', "FuelRefill", Kind::Int},
      {"Bus_Control", 'f', "Parked", Kind::Bool},
      {"Bus_Control", 'f', "Speed", Kind::Float},
      {"Bus_Control", 'f', "fuel", Kind::Float},
      {"Bus_Control", 'f', "MaxFuel", Kind::Float},
      {"Bus_Control", 'f', "Health", Kind::Int},
      {"Bus_Control", 'o', "Fuel_Reset", Kind::Int},
      {"Bus_Control", 'o', "HealthRegain", Kind::Int},
      {"Bus_Control", 'o', "SOS_Function", Kind::Int},
      {"SoundManager", 'o', "PlayFuelSound", Kind::Int},
      {"SoundManager", 'o', "PlayGearSound", Kind::Int},
  };
  for (const Member& m : members) {
    SCOPED_TRACE(Cat(m.cls, ".", m.name));
    const ClassInfo* ci = ClassRegistry::Find(m.cls);
    // Stops the test, since the class info is dereferenced next; the trace above names the row.
    ASSERT_NE(ci, nullptr);
    if (m.what == 'o') {
      const OpInfo* op = ci->FindOp(m.name);
      ASSERT_NE(op, nullptr);
      // In an operation's row Int stands for an operation without an argument, so LevelComplete
      // must declare none, while ShowSmallInstruction must declare a String.
      if (m.kind == Kind::Int)
        EXPECT_FALSE(op->arg);
      else
        ASSERT_TRUE(op->arg && op->arg->kind == m.kind);
    } else if (m.what == 's') {
      const StaticInfo* s = ci->FindStatic(m.name);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->type.kind, m.kind);
    } else {
      const FieldInfo* f = ci->FindField(m.name);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->type.kind, m.kind);
    }
  }
}

class StationGameTest : public ::testing::Test {
protected:
  void SetUp() override {
    Log::Clear();
    // The engine's own modules go in before the game, which is installed into that engine. Each
    // test gets its own engine as a member of the fixture.
    InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
    KerbsideGame().install(engine);
    // These are statics and keep their values from one test to the next, so they are set again for
    // each test.
    SceneHandler::CurrentStage = 1;
    SceneHandler::CurrentLevel = 0;
    SceneHandler::FuelRefill = SceneHandler::HealthRefill = false;
  }
  // Destroys the objects while the engine is still whole; the engine member itself goes away after
  // this.
  void TearDown() override { engine.DestroyAllNow(false); }
  void Run(double seconds) {
    // Rounds to whole frames at 60 per second: 2.1 s are 126 frames, 0.2 s are 12 and 0.05 s are
    // 3.
    for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) engine.Frame(1.0 / 60);
  }
  // The real bus controller, switched off so that only its operations run.
  Bus_Control* Bus(Vec3 at = {}) {
    Object* bus = engine.CreateObject("PlayerBus");
    bus->SetTag("Player");
    bus->SetPosition(at);
    auto* control = bus->AddComponent<Bus_Control>();
    control->SetEnabled(false);
    // Fuel and health both start below 100, at different values, so a refill shows and a mix-up of
    // the two would be noticed.
    control->fuel = 10;
    control->MaxFuel = 100;
    control->Health = 30;
    return control;
  }
  std::shared_ptr<Prefab> Load(const std::string& name) { return test::LoadPrefab(engine, name); }

  Engine engine;
};

TEST_F(StationGameTest, StationAnimationsFillAtTheirPeakAndRemoveThemselves) {
  Bus_Control* bus = Bus();
  engine.CreateObject("SceneHandler")->AddComponent<GeneralGameHandler>();
  struct Case {
    const char* prefab;
    bool fuel;
  };
  // Both animations use the same bus. That works because one fills the fuel and the other the
  // health, so the second still finds its value at the start.
  for (const Case& c : {Case{"FuelCanvas", true}, Case{"HealthCanvas", false}}) {
    SCOPED_TRACE(c.prefab);
    std::shared_ptr<Prefab> prefab = Load(c.prefab);
    ASSERT_TRUE(prefab);
    // Held as a Ref, which turns false once the object is destroyed. The last check of the loop
    // relies on this; a plain pointer would be left dangling.
    Ref<Object> made = engine.Instantiate(*prefab);
    EXPECT_EQ(engine.FindWithTag("Repairing"), made.get());  // no breakdown panel meanwhile
    Run(2.1);
    // Nothing is filled yet after 2.1 s, and all of it after 2.3 s. The refill therefore comes
    // from an event inside the animation and not from its start, and moving that event in the
    // prefab means changing these times.
    EXPECT_EQ(c.fuel ? bus->fuel : float(bus->Health), c.fuel ? 10.0f : 30.0f);
    Run(0.2);
    EXPECT_EQ(c.fuel ? bus->fuel : float(bus->Health), 100.0f);
    const char* bar = c.fuel ? "Anim/Card/GaugeBack/GaugeFill" : "Anim/Card/HealthBack/HealthFill";
    EXPECT_FLOAT_EQ(made->Find(bar)->GetComponent<UIImage>()->fillAmount(), 1.0f);
    EXPECT_TRUE(made->Find("Anim/Card/Done")->activeSelf());
    // Brings the total to 3.3 s, by which time the canvas must have removed itself without any
    // help from the test.
    Run(1.0);
    EXPECT_FALSE(made);
  }
  // Checked after both animations, since an event whose target is missing leaves a log message and
  // does not fail by itself.
  EXPECT_FALSE(Log::Contains("has no receiver")) << "an animation event reaches nothing";
}

TEST_F(StationGameTest, MiniMapFollowsTheBusInTheTopLeftCorner) {
  Bus({120, 0, -60});
  // Set before the prefab is created, because the map's rectangle depends on the screen's size and
  // shape.
  engine.module<Input>()->SetScreenSize({2340, 1080});
  std::shared_ptr<Prefab> prefab = Load("MiniMap");
  ASSERT_TRUE(prefab);
  Object* map = engine.Instantiate(*prefab);
  Run(0.05);
  Object* cameraObject = map->Find("MapCamera");
  // Straight above the bus: its x and z unchanged and 70 higher, as the bus stands at height 0.
  EXPECT_EQ(cameraObject->position(), Vec3(120, 70, -60));
  const auto* camera = cameraObject->GetComponent<CameraComponent>();
  EXPECT_TRUE(camera->orthographic);
  EXPECT_EQ(camera->cullingMask & (1 << 8), 1 << 8);  // it draws the markers' layer
  const Vec4 r = camera->rect;
  // The rectangle is in fractions of the screen, with z as the width and w as the height. The
  // frame is 0.22 of 1080, or 237.6 pixels; the rim is 8 units at 1080 / 720 = 1.5, or 12 pixels.
  // That leaves 225.6.
  EXPECT_NEAR(r.w * 1080, 0.22f * 1080 - 8 * 1080 / 720.0f, 0.5f);  // inside the frame's rim
  // The map is square in pixels, not in fractions: on this wide screen the same 225.6 pixels are
  // about 0.096 of the width but 0.209 of the height.
  EXPECT_NEAR(r.z * 2340, r.w * 1080, 0.5f);
  EXPECT_LT(r.x, 0.02f);
  // The bottom edge plus the height is the top edge, which must lie within the top 3 % of the
  // screen, about 32 pixels here.
  EXPECT_GT(r.y + r.w, 0.97f);
}

TEST(StationCity, GeneratedSitesCarryTheirComponentsAndMapMarkers) {
  Engine engine;
  InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
  KerbsideGame().install(engine);
  // Level0's city entry, generated with this engine's assets (the templates and materials).
  nlohmann::json entry;
  std::string error;
  ASSERT_TRUE(gen::FindGeneratorEntry(fs::path(KS_SOURCE_DIR) / "scenes" / "Level0.scene.json", "city", entry, error)) << error;
  // Declared after the engine, so the city is destroyed before the engine whose assets it was made
  // with.
  std::unique_ptr<Object> city = gen::GenerateEntry(entry, error);
  ASSERT_NE(city, nullptr) << error;
  const Object* pumps = city->Find("PumpsAndWorkshops");
  ASSERT_NE(pumps, nullptr);
  const auto* map = pumps->GetComponent<MapDistanceManger>();
  ASSERT_NE(map, nullptr);
  // Count the sites of each kind in the order of the children, and serve as the index into the
  // map's list for that kind.
  std::size_t fuel = 0, shops = 0;
  for (const Object* site : pumps->Children()) {
    SCOPED_TRACE(site->name());
    // A search limited to position 0 is a test for the prefix. Any child with another name is
    // treated as a workshop and must have a workshop's parts.
    const bool isFuel = site->name().rfind("FuelStation", 0) == 0;
    const Object* trigger = site->Find(isFuel ? "Pumps/Trigger" : "Service/Trigger");
    ASSERT_NE(trigger, nullptr);
    const auto* border = trigger->GetComponent<BorderChange>();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->isFuelPump, isFuel);
    if (isFuel) {
      const auto* script = trigger->GetComponent<FuelScript>();
      ASSERT_TRUE(script && script->FuelCanvas);
      EXPECT_EQ(script->FuelCanvas->name(), "FuelCanvas");
    } else {
      const auto* script = trigger->GetComponent<HealScript>();
      ASSERT_TRUE(script && script->HealthCanvas);
      EXPECT_EQ(script->HealthCanvas->name(), "HealthCanvas");
    }
    const Object* marker = site->Find("MapMarker");
    ASSERT_NE(marker, nullptr);
    const auto& list = isFuel ? map->FuelPump : map->Workshop;
    const std::size_t index = isFuel ? fuel++ : shops++;
    // Has to stop the test before the index is used; it fails when there are more sites of a kind
    // than entries in the map's list.
    ASSERT_LT(index, list.size());
    // The n-th fuel site must own the n-th fuel entry, and likewise for workshops. The lists have
    // to be filled in the order of the children, not merely hold the same markers.
    EXPECT_EQ(list[index].get(), marker);
    // Drawn for the map only, north up, above every roof.
    const auto shapes = marker->GetComponentsInChildren<MeshRenderer>(true);
    // Keeps the loop below from passing on a marker without shapes.
    EXPECT_GE(shapes.size(), 4u);
    // Layer 8 is the one the mini map's camera is tested to draw, through bit 1 << 8 of its mask.
    // The two numbers must stay the same for the markers to show up.
    for (const MeshRenderer* r : shapes) EXPECT_EQ(r->layer, 8) << r->gameObject()->name();
    const Object* icon = marker->Find("Icon");
    // The icon's forward axis must still be the world's z axis, however its site is turned, so the
    // icon has to undo the site's rotation.
    EXPECT_LT(glm::distance(icon->rotation() * Vec3(0, 0, 1), Vec3(0, 0, 1)), 1e-4f);
    EXPECT_GT(icon->position().y, 45.0f);
  }
  // Together with the index check in the loop this proves one entry for each site, with no entries
  // left over at the end of the lists.
  EXPECT_EQ(fuel, map->FuelPump.size());
  EXPECT_EQ(shops, map->Workshop.size());
  // Without these two an empty city would pass, since the loop would not run and both counts would
  // equal the empty lists.
  EXPECT_GE(fuel, 1u);
  EXPECT_GE(shops, 1u);
  EXPECT_FALSE(Log::Contains("city: template")) << "a station template did not load";
}

}  // namespace
}  // namespace ks
