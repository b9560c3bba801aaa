/*
 * Sets up a headless engine with the game's classes and the fakes, and composes the level scene
 * the director's tests load. The scene is written as JSON from config when Level0 is asked for, so
 * a test changes config before it loads. Marker names tie the scene together: the level entries
 * refer by path to the objects listed under Positions.
 */
#include "director_fixture.h"

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/data/scene_reader.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/level/register.h"
#include "game/world/register.h"
#include "tests/game/support/scene_parts.h"

namespace ks::test {

using json = nlohmann::json;

namespace {

// The cash differs from level to level, so a test can tell which entry was paid out: with the
// default 1000, stage 2 level 3 gives 1023. The XP is the same throughout.
json LevelEntry(const LevelConfig& cfg, int stage, int level) {
  return {{"StartPosition", {{"ref", "/Positions/" + MarkerName(stage, level, "Start")}}},
          {"FinalPosition", {{"ref", "/Positions/" + MarkerName(stage, level, "Final")}}},
          {"LevelCash", cfg.levelCash + 10 * stage + level},
          {"LevelXP", cfg.levelXP}};
}

}  // namespace

// A null object gives an empty list, and a parent comes before its children.
std::vector<Object*> Descendants(Object* o) {
  std::vector<Object*> out;
  if (!o) return out;
  out.push_back(o);
  for (Object* c : o->Children())
    for (Object* d : Descendants(c)) out.push_back(d);
  return out;
}

DirectorTest::DirectorTest() : LevelSceneTest("director") {
  rereadOnLoad = true;  // the config may have changed since the last load
  InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
  RegisterLevelClasses();
  RegisterWorldClasses();
  // The world's own classes serve (the prefab names them); the vehicle, the ads and the
  // recovery coordinator are stood in.
  fake::RegisterVehicleFakes();
  fake::RegisterAdManagerFake();
  fake::RegisterGameHandlerFake();  // after the real one, whose name it takes
  platform = &engine.AddModule(std::make_unique<fake::Platform>());
  ui_ = engine.module<UISystem>();
  ui_->fonts();  // loaded now, so that layouts are made without a renderer
  SetScreen(kScreens[0].pixels);
  // The callback holds this fixture and reads its config. A scene name other than Level0 is
  // refused with an error text.
  ServeScenes([this](const std::string& name, std::string& error) -> std::unique_ptr<SceneTemplate> {
    if (name != "Level0") {
      error = "no such scene";
      return nullptr;
    }
    return ReadSceneText(LevelSceneJson(), "Level0.scene.json", engine.assets(), error);
  });
}

std::string DirectorTest::LevelSceneJson() const {
  json positions = json::array();
  json stageZero = json::array();
  json stages = json::array();
  for (int s = 0; s < 8; ++s) {
    json levels = json::array();
    // Only stage 0 varies in length. With four levels it gets entries 0 to 3, while its markers
    // are still made for all five.
    const int count = s == 0 ? config.stageZeroLevels : 5;
    for (int l = 0; l < 5; ++l) {
      positions.push_back({{"name", MarkerName(s, l, "Start")}});
      positions.push_back({{"name", MarkerName(s, l, "Final")}});
      if (l < count) levels.push_back(LevelEntry(config, s, l));
    }
    // Stage 0 has its own list on the director, so stage s of the others sits at index s - 1 of
    // MyStages: stage 3 is entry 2, with fuel 153.
    if (s == 0)
      stageZero = levels;
    else
      stages.push_back({{"Fuel", 150 + s}, {"AllLevels", levels}});
  }
  positions.push_back({{"name", "StartParking"}});

  json objects = json::array();
  objects.push_back({{"name", "PlayerBus"},
                     {"tag", "Player"},
                     {"components", {{{"type", "Bus_Control"}, {"fuel", config.busFuel}}}}});
  objects.push_back({{"name", "Positions"}, {"children", positions}});
  objects.push_back({{"name", "AdManager"}, {"components", {{{"type", "AdManager"}}}}});
  objects.push_back({{"prefab", "SceneHandler"},
                     {"components",
                      {{{"type", "SceneHandler"},
                        {"levels", stageZero},
                        {"MyStages", stages},
                        {"FuelStageZero", 100},
                        {"PlayerBus", {{"ref", "/PlayerBus"}}}},
                       {{"type", "GeneralGameHandler"}}}}});
  return json{{"scene", "Level0"}, {"objects", objects}}.dump();
}

std::shared_ptr<Prefab> DirectorTest::ReadPrefab(const std::string& name) { return LoadPrefab(engine, name); }

// The ASSERTs leave only this function, so after a failed press the calling test runs on.
void DirectorTest::Press(const std::string& path) {
  Object* o = At(path);
  ASSERT_NE(o, nullptr);
  auto* b = o->GetComponent<Button>();
  ASSERT_NE(b, nullptr) << path << " is no button";
  ASSERT_TRUE(b->IsInteractable()) << path << " cannot be pressed now";
  b->Press();
}

void DirectorTest::SetScreen(Vec2 pixels) { engine.module<Input>()->SetScreenSize(pixels); }

}  // namespace ks::test
