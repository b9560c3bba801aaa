/*
 * Prepares an engine for level scenes, steps it in frames of 1/60 s and reads the scene back
 * through paths, types and reflected fields. The constructor binds the preferences and resets the
 * director's statics; ServeScenes then supplies the build list and the reader that Load and
 * LoadStage draw on. Scene loads are counted in the sceneLoaded callback, not in Load itself.
 */
#include "tests/game/support/level_scene_test.h"

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/progress/my_data.h"
#include "tests/game/support/world_fakes.h"

namespace ks::test {

LevelSceneTest::LevelSceneTest(const std::string& prefix) : prefs(prefix) {
  Log::SetEcho(false);
  // The statics outlive a test's engine; each test starts from the game's first state.
  SceneHandler::CurrentStage = 0;
  SceneHandler::CurrentLevel = 0;
  SceneHandler::Task.clear();
}

LevelSceneTest::~LevelSceneTest() {
  // The objects go while the preference store is still bound: prefs is a member, released only
  // after this body has run.
  engine.DestroyAllNow(false);
  Log::SetEcho(true);
}

void LevelSceneTest::ServeScenes(SceneManager::Reader reader) {
  engine.scenes().SetBuildList({"Splash", "MainMenu", "Level0"});
  engine.scenes().SetReader(std::move(reader));
  engine.scenes().sceneLoaded.push_back([this](const std::string& name) {
    ++loads;
    lastLoaded = name;
  });
  // Noon by default, so lighting and instructions are those of the day unless a test says.
  engine.device().SetClock(DateTime{2024, 5, 10, 12, 0, 0});
  engine.device().SetSystemLanguage("English");
  Log::Clear();
}

void LevelSceneTest::Load(const std::string& scene) {
  if (rereadOnLoad) engine.scenes().ForgetTemplates();
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadNow(scene, &error)) << error;
  Frames(1);
}

void LevelSceneTest::LoadStage(int stage, int level) {
  // Both values are stored before Load, whose first frame already runs the scene's start code.
  PlayerPrefs::SetInt("CurrentStage", stage);
  MyData::SetCurrentLevel(stage, level);
  Load();
}

void LevelSceneTest::Frames(int n) {
  for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
}

void LevelSceneTest::RunGameSeconds(double seconds) {
  // The microsecond taken off absorbs the rounding of summed frame times: one second ends after 60
  // frames and does not run a 61st.
  const double until = engine.time().timeExact() + seconds - 1e-6;
  while (engine.time().timeExact() < until) engine.Frame(1.0 / 60);
}

SceneHandler* LevelSceneTest::director() const { return engine.FindObjectOfType<SceneHandler>(); }

fake::Bus_Control* LevelSceneTest::bus() const { return engine.FindObjectOfType<fake::Bus_Control>(); }

Object* LevelSceneTest::At(const std::string& path) const {
  Object* o = engine.FindPath(path);
  EXPECT_NE(o, nullptr) << path;
  return o;
}

bool LevelSceneTest::ActiveAt(const std::string& path) const {
  Object* o = At(path);
  return o && o->activeInHierarchy();
}

std::string LevelSceneTest::TextOf(Object* o) const {
  Component* t = o ? o->GetComponent("Text") : nullptr;
  const FieldInfo* f = t ? t->GetClass().FindField("text") : nullptr;
  if (!f) return "<none>";
  const Value v = f->get(static_cast<const void*>(t));
  const std::string* s = v.as<std::string>();
  return s ? *s : "<none>";
}

std::string LevelSceneTest::TextAt(const std::string& path) const { return TextOf(At(path)); }

Object* LevelSceneTest::RouteTarget() const {
  auto* route = engine.FindObjectOfType<fake::NavigationDebuger>();
  return route ? route->Target.get() : nullptr;
}

}  // namespace ks::test
