// The level director's prefabs (scenes/prefabs/SceneHandler.prefab.json and
// DamagedCanvas.prefab.json) read from disk into an engine set up as the game sets it up
// (UI with the shipped fonts, sprites, animations, sounds, localization), with the real
// director, notices and presentation components. The level scene around them is written here
// the way the integrator writes Level0: a SceneHandler prefab instance whose root fields carry
// the catalogue, the bus, the "Positions" markers. Stand-ins take the places of the bus
// controller, the recovery coordinator, the ad coordinator and the device services.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui_system.h"
#include "game/level/level_platform.h"
#include "game/level/scene_handler.h"

namespace ks::fake {

// The bus controller's fields the director reads and writes.
class Bus_Control : public Component {
  KS_COMPONENT(Bus_Control, Component)
public:
  float fuel = 0;
  float MaxFuel = 0;
  int Health = 200;
  bool mobilecontrol = true;
  bool controls = true;
  bool SolidBrake = false;
};

// The recovery coordinator beside the director: counts the recoveries asked of it.
class GeneralGameHandler : public Component {
  KS_COMPONENT(GeneralGameHandler, Component)
public:
  int renewed = 0;
  // What the prefab wires to it: the not-enough-cash panel, the pause screen and the
  // roadside-help buttons.
  std::shared_ptr<Prefab> PayCanvas;
  Ref<Object> PauseCanvas;
  void SOSAndRenew() { ++renewed; }
  void SubtractOneGrandCash(Object*) {}
  void ShowControlCanvas() {}
};

// The ad coordinator: a rewarded video is "watched" by the test through FinishVideo.
class AdManager : public Component {
  KS_COMPONENT(AdManager, Component)
public:
  static Ref<AdManager> instance;
  Ref<Object> rewardReceiver;
  void Awake() override { instance = this; }
  void OnDestroy() override { instance = nullptr; }
  void show_interstitial() {}
  void HideWrapperBanner() {}
  void ShowWrapperInterstitial() {}
  void ShowWrapperRewardedVideo(Object* receiver) { rewardReceiver = receiver; }
  void FinishVideo(bool watched);
};

// Device services: the test ends the connection probe and sees the links opened.
class Platform : public LevelPlatform {
public:
  std::vector<std::string> opened;
  std::shared_ptr<ConnectionProbe> pending;
  std::shared_ptr<ConnectionProbe> StartProbe(const std::string&) override {
    pending = std::make_shared<ConnectionProbe>();
    return pending;
  }
  bool OpenURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::string ApplicationIdentifier() const override { return "org.kerbside.game"; }
  void FinishProbe(bool ok) {
    pending->failed = !ok;
    pending->progress = 1;
    pending->isDone = true;
  }
};

}  // namespace ks::fake

namespace ks::test {

// Screens the layout must serve: phones from 16:9 to 21:9, tablets of 4:3 and 16:10.
struct Screen {
  const char* name;
  Vec2 pixels;
};
inline const Screen kScreens[] = {{"phone 19.5:9", {2340, 1080}}, {"phone 16:9", {1920, 1080}},
                                  {"phone 20:9", {2400, 1080}},   {"phone 21:9", {2520, 1080}},
                                  {"tablet 4:3", {2048, 1536}},   {"tablet 16:10", {2560, 1600}}};

// The ten languages by the names the device reports, in the message tables' order.
inline const char* const kLanguages[] = {"English", "Russian",    "Spanish", "French",   "Chinese",
                                         "Arabic",  "Portuguese", "Turkish", "Japanese", "German"};

struct LevelConfig {
  int stageZeroLevels = 5;  // the length of the stage-0 list fixes the replay level
  int levelCash = 1000;     // level l of stage s earns levelCash + 10 s + l
  int levelXP = 300;
  float busFuel = 100;
};

class DirectorTest : public ::testing::Test {
protected:
  DirectorTest();
  ~DirectorTest() override;

  // The level scene as the integrator writes it, around the SceneHandler prefab.
  std::string LevelSceneJson() const;
  // Loads "Level0" and runs its first frame.
  void Load();
  void Frames(int n);
  void RunGameSeconds(double seconds);

  // A prefab read from scenes/prefabs; fails the test when it cannot be read.
  std::shared_ptr<Prefab> ReadPrefab(const std::string& name);

  SceneHandler* director() const;
  fake::Bus_Control* bus() const;
  Object* At(const std::string& path) const;  // a scene path, inactive objects included
  std::string TextOf(Object* o) const;        // the text of the Text on o ("<none>" without)
  std::string TextAt(const std::string& path) const { return TextOf(At(path)); }
  bool ActiveAt(const std::string& path) const;
  // Runs the button's onClick as a tap does.
  void Press(const std::string& path);
  void SetScreen(Vec2 pixels);
  UISystem& ui() const { return *ui_; }

  std::filesystem::path dir;
  std::unique_ptr<Prefs> prefs;
  Engine engine;
  UISystem* ui_ = nullptr;
  fake::Platform* platform = nullptr;
  LevelConfig config;
  int loads = 0;
};

// Every descendant of `o` (itself included), depth first.
std::vector<Object*> Descendants(Object* o);

}  // namespace ks::test
