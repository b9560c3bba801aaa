#include "director_fixture.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/data/scene_reader.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/button.h"
#include "game/level/register.h"
#include "game/world/register.h"

namespace ks::fake {

Ref<AdManager> AdManager::instance;

void AdManager::FinishVideo(bool watched) {
  Object* r = rewardReceiver.get();
  ASSERT_NE(r, nullptr) << "no video was asked for";
  Component* director = r->GetComponent("SceneHandler");
  ASSERT_NE(director, nullptr);
  director->CallOperation("RewardAction", Value(watched));
  rewardReceiver = nullptr;
}

void Bus_Control::Reflect(ClassBuilder<Bus_Control>& c) {
  c.Field("fuel", &Bus_Control::fuel)
      .Field("MaxFuel", &Bus_Control::MaxFuel)
      .Field("Health", &Bus_Control::Health)
      .Field("mobilecontrol", &Bus_Control::mobilecontrol)
      .Field("controls", &Bus_Control::controls)
      .Field("SolidBrake", &Bus_Control::SolidBrake);
}
KS_DEFINE_COMPONENT(Bus_Control)

void GeneralGameHandler::Reflect(ClassBuilder<GeneralGameHandler>& c) {
  c.Field("renewed", &GeneralGameHandler::renewed)
      .Field("PayCanvas", &GeneralGameHandler::PayCanvas)
      .Field("PauseCanvas", &GeneralGameHandler::PauseCanvas)
      .Op("SOSAndRenew", &GeneralGameHandler::SOSAndRenew)
      .Op("SubtractOneGrandCash", &GeneralGameHandler::SubtractOneGrandCash)
      .Op("ShowControlCanvas", &GeneralGameHandler::ShowControlCanvas);
}
KS_DEFINE_COMPONENT(GeneralGameHandler)

void AdManager::Reflect(ClassBuilder<AdManager>& c) {
  c.Static("instance", &AdManager::instance)
      .Op("show_interstitial", &AdManager::show_interstitial)
      .Op("HideWrapperBanner", &AdManager::HideWrapperBanner)
      .Op("ShowWrapperInterstitial", &AdManager::ShowWrapperInterstitial)
      .Op("ShowWrapperRewardedVideo", &AdManager::ShowWrapperRewardedVideo);
}
KS_DEFINE_COMPONENT(AdManager)

}  // namespace ks::fake

namespace ks::test {

using json = nlohmann::json;

namespace {

std::string Marker(int stage, int level, const char* what) { return Cat("S", stage, "L", level, what); }

json LevelEntry(const LevelConfig& cfg, int stage, int level) {
  return {{"StartPosition", {{"ref", "/Positions/" + Marker(stage, level, "Start")}}},
          {"FinalPosition", {{"ref", "/Positions/" + Marker(stage, level, "Final")}}},
          {"LevelCash", cfg.levelCash + 10 * stage + level},
          {"LevelXP", cfg.levelXP}};
}

}  // namespace

std::vector<Object*> Descendants(Object* o) {
  std::vector<Object*> out;
  if (!o) return out;
  out.push_back(o);
  for (Object* c : o->Children())
    for (Object* d : Descendants(c)) out.push_back(d);
  return out;
}

DirectorTest::DirectorTest() {
  Log::SetEcho(false);
  dir = std::filesystem::temp_directory_path() /
        Cat("kerbside-director-", ::getpid(), "-", ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  prefs = std::make_unique<Prefs>(dir / "prefs.sqlite");
  PlayerPrefs::Bind(prefs.get());

  InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
  RegisterLevelClasses();
  RegisterWorldClasses();
  fake::Bus_Control::StaticClass();
  fake::GeneralGameHandler::StaticClass();
  fake::AdManager::StaticClass();
  platform = &engine.AddModule(std::make_unique<fake::Platform>());
  ui_ = engine.module<UISystem>();
  ui_->fonts();  // loaded now, so that layouts are made without a renderer
  SetScreen(kScreens[0].pixels);

  engine.scenes().SetBuildList({"Splash", "MainMenu", "Level0"});
  engine.scenes().SetReader([this](const std::string& name, std::string& error) -> std::unique_ptr<SceneTemplate> {
    if (name != "Level0") {
      error = "no such scene";
      return nullptr;
    }
    return ReadSceneText(LevelSceneJson(), "Level0.scene.json", engine.assets(), error);
  });
  engine.scenes().sceneLoaded.push_back([this](const std::string&) { ++loads; });
  engine.device().SetClock(DateTime{2024, 5, 10, 12, 0, 0});
  engine.device().SetSystemLanguage("English");
  Log::Clear();
}

DirectorTest::~DirectorTest() {
  engine.DestroyAllNow(false);
  PlayerPrefs::Bind(nullptr);
  prefs.reset();
  std::filesystem::remove_all(dir);
  Log::SetEcho(true);
}

std::string DirectorTest::LevelSceneJson() const {
  json positions = json::array();
  json stageZero = json::array();
  json stages = json::array();
  for (int s = 0; s < 8; ++s) {
    json levels = json::array();
    const int count = s == 0 ? config.stageZeroLevels : 5;
    for (int l = 0; l < 5; ++l) {
      positions.push_back({{"name", Marker(s, l, "Start")}});
      positions.push_back({{"name", Marker(s, l, "Final")}});
      if (l < count) levels.push_back(LevelEntry(config, s, l));
    }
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

void DirectorTest::Load() {
  engine.scenes().ForgetTemplates();  // the config may have changed since the last load
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadNow("Level0", &error)) << error;
  Frames(1);
}

void DirectorTest::Frames(int n) {
  for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
}

void DirectorTest::RunGameSeconds(double seconds) {
  const double until = engine.time().timeExact() + seconds - 1e-6;
  while (engine.time().timeExact() < until) engine.Frame(1.0 / 60);
}

std::shared_ptr<Prefab> DirectorTest::ReadPrefab(const std::string& name) {
  std::string error;
  auto p = engine.assets().Get<Prefab>(name, &error);
  EXPECT_NE(p, nullptr) << error;
  return p;
}

SceneHandler* DirectorTest::director() const { return engine.FindObjectOfType<SceneHandler>(); }

fake::Bus_Control* DirectorTest::bus() const { return engine.FindObjectOfType<fake::Bus_Control>(); }

Object* DirectorTest::At(const std::string& path) const {
  Object* o = engine.FindPath(path);
  EXPECT_NE(o, nullptr) << path;
  return o;
}

std::string DirectorTest::TextOf(Object* o) const {
  Component* t = o ? o->GetComponent("Text") : nullptr;
  if (!t) return "<none>";
  const Value v = t->GetClass().FindField("text")->get(static_cast<const void*>(t));
  const std::string* s = v.as<std::string>();
  return s ? *s : "<none>";
}

bool DirectorTest::ActiveAt(const std::string& path) const {
  Object* o = At(path);
  return o && o->activeInHierarchy();
}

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
