/*
 * Sets up an engine without a scene in the constructor; Build then creates the bus, director,
 * camera rigs and pause screen before the HUD and runs one frame. The canvas and component
 * pointers stay null until Build gets that far. Press, Release and Tap turn an object into its
 * laid-out centre, queue a pointer event there and run a frame, so input reaches a control through
 * the engine and not by a direct call.
 */
#include "tests/game/scene_hud/hud_prefab_fixture.h"

#include <cmath>
#include <tuple>

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/vehicle/vehicle_controller.h"
#include "engine/vehicle/vehicle_input.h"
#include "game/game.h"
#include "game/level/scene_handler.h"
#include "game/world/sound_manager.h"
#include "tests/game/support/scene_parts.h"

namespace ks::hudprefab {

// Physical diagonal over pixel diagonal, which assumes square pixels: the 10-inch 2048 x 1536
// tablet gives 254 / 2560, about 0.099 mm, so 9 mm is about 91 pixels.
float Device::MillimetresPerPixel() const { return inches * 25.4f / std::hypot(pixels.x, pixels.y); }

HudPrefabTest::HudPrefabTest() {
  RegisterGameClasses();
  fake::RegisterFlightEngineFake();
  InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
  input = engine.module<Input>();
  ui = engine.module<UISystem>();
  // These are statics and outlive a test, so each fixture starts them from the same values.
  SceneHandler::CurrentStage = 1;
  SceneHandler::CurrentLevel = 0;
  SceneHandler::CamNum = 0;
}

// Runs while the engine and the temporary preferences, both members, still exist.
HudPrefabTest::~HudPrefabTest() { engine.DestroyAllNow(false); }

void HudPrefabTest::Run(double seconds) {
  // The slack keeps rounding in the summed frame times from adding a frame. Time is rounded up to
  // whole frames: 0.02 s runs two.
  const double end = engine.time().timeExact() + seconds - 1e-9;
  while (engine.time().timeExact() < end) Frame();
}

void HudPrefabTest::Build(Vec2 screen, int scheme) {
  Log::Clear();
  PlayerPrefs::SetInt("BusControls", scheme);
  input->SetScreenSize(screen);
  Engine& e = engine;

  // The bus: the real controller and the kit's input and controller (no body, so the kit's
  // controller stays off), its lamps, engine sound object and cockpit camera rig.
  bus = e.CreateObject("PlayerBus");
  bus->SetTag("Player");
  busCtl = bus->AddComponent<Bus_Control>();
  busCtl->fuel = 80;
  busCtl->MaxFuel = 100;
  busCtl->Health = 100;
  bus->AddComponent<VehicleInput>();
  bus->AddComponent<VehicleController>()->SetEnabled(false);
  fly = bus->AddComponent<FlightStandIn>();
  Object* lights = e.CreateObject("Light", bus);
  for (const char* lamp : {"ReverseLight", "Brake", "Head", "RightInd", "LeftInd"}) e.CreateObject(lamp, lights);
  e.CreateObject("Audio", bus);
  cockpitRig = e.CreateObject("SecondCamera", bus);
  cockpitRig->SetActive(false);

  // The level director's object, for its sound player (the reverse beep, the pause click).
  Object* director = e.CreateObject("SceneHandler");
  director->AddComponent<AudioSource>();
  director->AddComponent<SoundManager>();

  std::tie(chaseRig, farRig) = test::AddViewRigs(e);
  pause = test::AddPauseScreen(e);

  std::shared_ptr<Prefab> prefab = e.assets().Get<Prefab>("Canvas", &prefabError);
  // A failed ASSERT leaves only Build, so a test must check canvas before going on.
  ASSERT_TRUE(prefab) << prefabError;
  canvas = e.Instantiate(*prefab);
  ASSERT_TRUE(canvas);
  hud = canvas->GetComponent<CanvasControlls>();
  wheel = canvas->GetComponent<Steering>();
  ASSERT_TRUE(hud && wheel);
  // What the level scene sets on the prefab's root.
  hud->pauseCanvas.reset(pause);

  Frame();
}

Object* HudPrefabTest::Hud(const std::string& path) const {
  Object* o = canvas ? canvas->Find(path) : nullptr;
  EXPECT_TRUE(o) << "no " << path << " in the HUD";
  return o;
}

Vec2 HudPrefabTest::Centre(Object* o) const {
  const std::optional<Vec2> c = o ? ui->ScreenCenterOf(*o) : std::nullopt;
  EXPECT_TRUE(c) << (o ? o->Path() : "null") << " is not laid out";
  // The fallback lies outside the screen, so a failed lookup cannot press some other control.
  return c.value_or(Vec2(-1, -1));
}

void HudPrefabTest::Press(Object* o, int pointer) {
  input->QueuePointerDown(pointer, Centre(o));
  Frame();
}

void HudPrefabTest::Release(Object* o, int pointer) {
  // The centre is worked out again, so the release follows an element that the press moved.
  input->QueuePointerUp(pointer, Centre(o));
  Frame();
}

void HudPrefabTest::Tap(Object* o, int pointer) {
  Press(o, pointer);
  Release(o, pointer);
}

std::vector<std::string> HudPrefabTest::Complaints() const {
  std::vector<std::string> out;
  for (const Log::Line& l : Log::Lines())
    if (l.level != LogLevel::Info) out.push_back(l.text);
  return out;
}

}  // namespace ks::hudprefab
