/*
 * Builds the level, menu and splash scenes in memory and hands them to the engine by name whenever
 * a test loads one. Each builder makes root objects, wires raw pointers between them, then moves
 * the roots into the template that owns them. The constructor registers the component classes and
 * the input module before any scene is served, and its scene callback reads the fixture's settings
 * at load time. Tests then drive frames and keys, and compare UI elements by the screen points of
 * their pivots.
 */
#include "pause_fixture.h"

#include "engine/text/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text.h"
#include "game/level/general_game_handler.h"
#include "game/level/register.h"
#include "tests/game/support/scene_parts.h"

namespace ks::pt {
namespace {

using test::Add;
using test::MarkerName;
using test::Root;

// Returns the text component, not its object, so callers that add more components go back through
// gameObject().
UIText* AddText(Object* parent, const std::string& name) {
  Object* o = Add(parent, name);
  o->AddComponent<UIRect>();
  return o->AddComponent<UIText>();
}

// A UI element anchored at one point of its parent, its pivot at `pivot`.
Object* AddRect(Object* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size = {80, 80},
                Vec2 pivot = {0.5f, 0.5f}) {
  Object* o = Add(parent, name);
  o->AddComponent<UIRect>()->Anchor(anchor, anchor).At(position).Size(size).Pivot(pivot);
  return o;
}

std::unique_ptr<SceneTemplate> LevelScene() {
  auto t = std::make_unique<SceneTemplate>();

  auto route = Root("RouteLine");
  route->AddComponent<NavigationDebuger>();

  auto bus = Root("PlayerBus");
  bus->SetTag("Player");
  auto* control = bus->AddComponent<Bus_Control>();
  control->fuel = 80;
  control->Health = 100;
  bus->AddComponent<VehicleEngineAudio>();
  // Starts switched off; the headlight steps wait until a test activates this object.
  Object* headlight = Add(bus.get(), "HeadLight", false);

  // Markers: a start and a destination per stage and level, and the tutorial's parking spot.
  auto positions = Root("Positions");
  // Indexed as lists[stage][level], 8 stages of 5 levels. Stage 0 goes into the director's own
  // list further down and the others into MyStages.
  std::vector<std::vector<Levels>> lists(8);
  for (int s = 0; s < 8; ++s)
    for (int l = 0; l < 5; ++l) {
      Levels R;
      // Marker names encode both indices: stage 0, level 0 gives "S0L0Final" for the destination,
      // the path the tutorial test looks up.
      R.StartPosition = Add(positions.get(), MarkerName(s, l, "Start"));
      Object* final = Add(positions.get(), MarkerName(s, l, "Final"));
      final->AddComponent<MapMarker>();
      R.FinalPosition = final;
      lists[std::size_t(s)].push_back(R);
    }
  // Inactive at first, unlike the other markers; stopping in the practice zone swaps this, leaving
  // it the only active child of "Positions".
  Add(positions.get(), "StartParking", false);

  auto popup = Root("PopUpNotification");
  {
    Object* notice = Add(popup.get(), "TaskNotification", false);
    Add(notice, "Back");
    AddText(notice, "Greeting");
    AddText(notice, "TaskText")->gameObject()->AddComponent<AutoType>()->SetEnabled(false);
    Object* greeting = Add(popup.get(), "StageZeroGreeting");
    Add(greeting, "Back");
    AddText(greeting, "Text");
    Add(popup.get(), "RatingBanner", false);
    Add(popup.get(), "Spare3");
    Add(popup.get(), "Spare4");
    Add(popup.get(), "RecoveryOptions", false);
    Object* panel = Add(popup.get(), "InstructionAssistant", false);
    Add(panel, "Back");
    AddText(panel, "TaskText")->gameObject()->AddComponent<AutoType>()->SetEnabled(false);
    AddText(panel, "Title");
  }

  auto localization = Root("LocalizationRoot");
  localization->AddComponent<Localization>();

  // The HUD: the same 1280-wide canvas as the overlay. Its "Start" and "Acclerator" lie away
  // from the overlay's, and "Steer" sits under a panel of its own.
  auto hud = Root("Canvas");
  hud->SetTag("Canvas");
  hud->AddComponent<Canvas>()->matchWidthOrHeight = 0;
  auto* backKey = hud->AddComponent<BackKeyHud>();
  AddRect(hud.get(), "Start", {0.5f, 0.5f}, {0, 0});
  AddRect(hud.get(), "Acclerator", {0.5f, 1}, {0, -100});
  // With its pivot in the corner, this panel spans (20, 30) to (320, 330) on the canvas, so its
  // centre is (170, 180).
  Object* wheelPanel = AddRect(hud.get(), "WheelPanel", {0, 0}, {20, 30}, {300, 300}, {0, 0});
  // The offset (-10, 5) from the panel's centre puts the pivot at canvas point (160, 185). The
  // pivot is deliberately off-centre, so a hand placed by the rectangle's middle would miss it.
  Object* steer = AddRect(wheelPanel, "Steer", {0.5f, 0.5f}, {-10, 5}, {140, 140}, {0.25f, 0.75f});
  // The hand must take over this rotation and the scale below, not just the position; the test
  // expects 15 degrees and 1.2.
  steer->SetLocalEulerAngles({0, 0, 15});
  steer->SetLocalScale({1.2f, 1.2f, 1});

  // The tutorial overlay, hidden until the tutorial shows it; the hand starts on "Start".
  auto overlay = Root("InstructionGroup", false);
  {
    auto* c = overlay->AddComponent<Canvas>();
    c->matchWidthOrHeight = 0;
    // Draws above the HUD, while the pause screen's 10 puts it above both.
    c->sortingOrder = 5;
    Object* o = overlay.get();
    AddRect(o, "FlashLight", {1, 0}, {-186, 300});
    // On a 1280-wide canvas this is (990, 300), about 355 units from the HUD's "Start" at (640,
    // 360), so a hand sent to the wrong one is easy to tell.
    AddRect(o, "Start", {1, 0}, {-290, 300});
    AddRect(o, "Reverse", {1, 0}, {-390, 234});
    AddRect(o, "Drive", {1, 0}, {-390, 46});
    AddRect(o, "Break", {1, 0}, {-249, 91});
    AddRect(o, "Acclerator", {1, 0}, {-85, 128});
    Object* parking = AddRect(o, "Parking", {1, 0}, {-240, 80});
    parking->SetLocalEulerAngles({0, 0, -20});
    // Shares the position of "Start" but not its size; comparisons use pivots, so the size
    // difference doesn't matter.
    AddRect(o, "HandObject", {1, 0}, {-290, 300}, {10, 10});
  }

  auto place = Root("InstructionPlace", false);

  // Inactive until the first pause, so its controller has not started when the level loads.
  auto pauseScreen = Root("PauseCanvas", false);
  {
    pauseScreen->AddComponent<Canvas>()->sortingOrder = 10;
    auto* p = pauseScreen->AddComponent<PauseCanvasController>();
    p->Task = AddText(pauseScreen.get(), "Task");
    Object* back = Add(pauseScreen.get(), "LoadingBack", false);
    back->AddComponent<UIRect>();
    p->LoadingBack = back->AddComponent<UIImage>();
    Object* bar = Add(pauseScreen.get(), "LoadingBar");
    bar->AddComponent<UIRect>();
    p->LoadingBar = bar->AddComponent<UIImage>();
    p->LoadingBar->SetFillAmount(0);
    p->MainCanvas = hud.get();
  }
  // The HUD and the pause screen refer to each other, so this half of the link has to wait until
  // the pause screen exists.
  backKey->pauseCanvas = pauseScreen.get();

  auto handlerObject = Root("SceneHandler");
  auto* h = handlerObject->AddComponent<SceneHandler>();
  handlerObject->AddComponent<SoundManager>();
  auto* coordinator = handlerObject->AddComponent<GeneralGameHandler>();
  coordinator->Bus = bus.get();
  coordinator->PauseCanvas = pauseScreen.get();
  h->levels = lists[0];
  // Starts at 1 because stage 0 is stored separately: stage s ends up at MyStages[s - 1], for
  // example stage 7 at index 6.
  for (int s = 1; s < 8; ++s) {
    Stages S;
    S.Fuel = 100;
    S.AllLevels = lists[std::size_t(s)];
    h->MyStages.push_back(S);
  }
  h->FuelStageZero = 100;
  h->PlayerBus = bus.get();
  h->InstructionGroup = overlay.get();
  h->InstructionPlace = place.get();
  h->HeadLight = headlight;
  h->pauseCanvas = pauseScreen.get();

  auto ads = Root("AdManager");
  ads->AddComponent<AdManager>();

  // Moving a unique_ptr leaves its object at the same address, so the pointers wired above stay
  // valid. The locals are null afterwards, so any further wiring belongs before this point.
  t->roots.push_back(std::move(route));
  t->roots.push_back(std::move(handlerObject));
  t->roots.push_back(std::move(bus));
  t->roots.push_back(std::move(positions));
  t->roots.push_back(std::move(popup));
  t->roots.push_back(std::move(localization));
  t->roots.push_back(std::move(hud));
  t->roots.push_back(std::move(overlay));
  t->roots.push_back(std::move(place));
  t->roots.push_back(std::move(pauseScreen));
  t->roots.push_back(std::move(ads));
  return t;
}

std::unique_ptr<SceneTemplate> MenuScene() {
  auto t = std::make_unique<SceneTemplate>();
  t->roots.push_back(Root("Menu"));
  return t;
}

// The menu name is not checked here; a test may pass a scene that does not exist to exercise a
// failed load.
std::unique_ptr<SceneTemplate> SplashScene(const std::string& menu) {
  auto t = std::make_unique<SceneTemplate>();
  auto screen = Root("LoadingScreen");
  screen->AddComponent<Canvas>();
  auto* splash = screen->AddComponent<SplashScriptOnLoadingBar>();
  splash->MenuScene = menu;
  Object* bar = Add(screen.get(), "Bar");
  bar->AddComponent<UIRect>();
  splash->LoadingBar = bar->AddComponent<UIImage>();
  splash->LoadingBar->SetFillAmount(0);
  t->roots.push_back(std::move(screen));
  return t;
}

}  // namespace

PauseTutorialTest::PauseTutorialTest() : LevelSceneTest("pause") {
  RegisterLevelClasses();
  fake::RegisterVehicleFakes();
  fake::RegisterWorldFakes();
  fake::RegisterAdManagerFake();
  fake::RegisterHudFakes();
  // The engine owns the module; the fixture keeps only a plain pointer to it.
  input = &engine.AddModule(std::make_unique<Input>());
  input->SetScreenSize({1280, 720});
  // Capturing this lets a test change withMainMenu or splashMenuScene after construction, as long
  // as it does so before the load that reads them.
  ServeScenes([this](const std::string& name, std::string& error) -> std::unique_ptr<SceneTemplate> {
    if (name == "Level0") return LevelScene();
    if (name == "MainMenu" && withMainMenu) return MenuScene();
    if (name == "Splash") return SplashScene(splashMenuScene);
    // A null template together with this text reports the load as failed.
    error = "no such scene";
    return nullptr;
  });
}

void PauseTutorialTest::PressBack() {
  input->QueueKey("Escape", true);
  Frames(1);
  // The release stays queued for the next frame, so the caller sees the state right after the
  // frame that handled the press.
  input->QueueKey("Escape", false);
}

PauseCanvasController* PauseTutorialTest::pause() const {
  // Inactive objects are included because the pause screen is hidden for much of a test.
  return engine.FindObjectOfType<PauseCanvasController>(/*includeInactive=*/true);
}

Vec2 PauseTutorialTest::PivotOnScreen(const std::string& path) const {
  Object* o = At(path);
  std::optional<UiFrame> f = o ? ComputeFrame(*o, input->screenSize()) : std::nullopt;
  EXPECT_TRUE(f) << path << " is not under a canvas";
  // Local (0, 0) is the pivot. EXPECT_TRUE does not stop the function, so a missing frame still
  // needs a return value, and this one lies far off any screen.
  return f ? f->toScreen.Apply({0, 0}) : Vec2(-1e6f, -1e6f);
}

}  // namespace ks::pt
