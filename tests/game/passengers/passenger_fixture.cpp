#include "tests/game/passengers/passenger_fixture.h"

#include <unistd.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/components/line_renderer.h"
#include "game/game.h"
#include "game/vehicle/canvas_controlls.h"
#include "game/world/navigation_debuger.h"

namespace ks::passtest {

Ref<AdManager> AdManager::instance;

void AdManager::Reflect(ClassBuilder<AdManager>& c) {
  c.Static("instance", &AdManager::instance)
      .Op("show_interstitial", &AdManager::show_interstitial)
      .Op("HideWrapperBanner", &AdManager::HideWrapperBanner)
      .Op("ShowWrapperInterstitial", &AdManager::ShowWrapperInterstitial)
      .Op("ShowWrapperRewardedVideo", &AdManager::ShowWrapperRewardedVideo);
}
KS_DEFINE_COMPONENT(AdManager)

void AdManager::ShowWrapperRewardedVideo(Object* receiver) {
  ++videosAsked;
  rewardReceiver = receiver;
}

void AdManager::FinishVideo(bool watched) {
  Object* to = rewardReceiver.get();
  ASSERT_NE(to, nullptr) << "no video was asked for";
  for (std::size_t i = 0; i < to->componentCount(); ++i)
    if (to->componentAt(i)->GetClass().FindOp("RewardAction")) {
      to->componentAt(i)->CallOperation("RewardAction", Value(watched));
      return;
    }
  ADD_FAILURE() << "the receiver has no RewardAction";
}

std::shared_ptr<ConnectionProbe> Platform::StartProbe(const std::string&) {
  pending = std::make_shared<ConnectionProbe>();
  return pending;
}

void Platform::FinishProbe(bool ok) {
  ASSERT_TRUE(pending) << "no probe is running";
  pending->failed = !ok;
  pending->progress = 1;
  pending->isDone = true;
}

PassengerLevel::PassengerLevel() {
  RegisterGameClasses();
  AdManager::StaticClass();
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(test.begin(), test.end(), '/', '_');
  dir = std::filesystem::temp_directory_path() / ("kerbside-passengers-" + std::to_string(::getpid()) + "-" + test);
  std::filesystem::remove_all(dir);
  prefs = std::make_unique<Prefs>(dir / "prefs.sqlite");
  PlayerPrefs::Bind(prefs.get());
  InstallEngine(engine, KS_SOURCE_DIR, /*headless=*/true);
  platform = &engine.AddModule(std::make_unique<Platform>());
  engine.device().SetSystemLanguage("English");
  Log::Clear();

  // Process-wide values a previous test may have left behind.
  SceneHandler::CamNum = 0;
  SceneHandler::TwoTimesPassengersPick = false;
  SceneHandler::FuelRefill = SceneHandler::HealthRefill = false;
  GeneralGameHandler::ReEnableBus = GeneralGameHandler::ShowLevelComplete = false;
  Bus_Control::DamagePanelShown = false;
  AdManager::instance = nullptr;
  NavigationDebuger::Instance = nullptr;
}

PassengerLevel::~PassengerLevel() {
  engine.DestroyAllNow(false);
  PlayerPrefs::Bind(nullptr);
  prefs.reset();
  std::filesystem::remove_all(dir);
}

std::shared_ptr<Prefab> PassengerLevel::Load(const std::string& name) {
  std::string error;
  std::shared_ptr<Prefab> p = engine.assets().Get<Prefab>(name, &error);
  if (!p) ADD_FAILURE() << name << ": " << error;
  return p;
}

void PassengerLevel::Build(const Vec3& busAt) {
  PlayerPrefs::SetInt("CurrentStage", 1);
  Engine& e = engine;
  Object* ground = e.CreateObject("Terrain");
  ground->SetTag("Terrain");
  ground->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({600, 1, 2000});
  Object* start = e.CreateObject("Start");
  start->SetPosition(busAt);
  Object* final = e.CreateObject("Final");
  final->SetPosition({0, 0, 400});

  std::shared_ptr<Prefab> busPrefab = Load("PlayerBus");
  std::shared_ptr<Prefab> directorPrefab = Load("SceneHandler");
  std::shared_ptr<Prefab> hudPrefab = Load("Canvas");
  std::shared_ptr<Prefab> chasePrefab = Load("ChaseCamera");
  std::shared_ptr<Prefab> farPrefab = Load("FarCam");
  ASSERT_TRUE(busPrefab && directorPrefab && hudPrefab && chasePrefab && farPrefab);

  // What Level0 sets on the prefab roots.
  bus = e.Instantiate(*busPrefab, busAt, Quat(1, 0, 0, 0));
  bc = bus->GetComponent<Bus_Control>();
  ASSERT_NE(bc, nullptr);
  bc->DamagePanel = Load("DamagedCanvas");
  bc->FuelAnim = Load("FuelAnim");
  bc->HealthAnim = Load("HealthAnim");
  cockpitView = bus->Find("SecondCamera");
  ASSERT_NE(cockpitView, nullptr);

  director = e.Instantiate(*directorPrefab);
  sh = director->GetComponent<SceneHandler>();
  ASSERT_NE(sh, nullptr);
  Stages stage;
  stage.Fuel = 100;
  Levels level;
  level.StartPosition = start;
  level.FinalPosition = final;
  stage.AllLevels.push_back(level);
  sh->MyStages = {stage};
  sh->PlayerBus = bus;
  handler = director->AddComponent<GeneralGameHandler>();
  handler->Bus = bus;
  handler->PayCanvas = Load("PayCanvas");
  handler->PauseCanvas = director->Find("PauseCanvas");
  ASSERT_TRUE(handler->PauseCanvas);

  hud = e.Instantiate(*hudPrefab);
  auto* controls = hud->GetComponent<CanvasControlls>();
  ASSERT_NE(controls, nullptr);
  controls->pauseCanvas = handler->PauseCanvas;

  chaseView = e.Instantiate(*chasePrefab)->GetChild(0);
  farView = e.Instantiate(*farPrefab)->GetChild(0);

  route = e.CreateObject("Route");
  route->AddComponent<LineRenderer>();
  route->AddComponent<NavigationDebuger>();

  Step();
  Seconds(1);
  ASSERT_TRUE(bc->Parked) << "the bus did not come to rest";
}

Object* PassengerLevel::MakeStop(const std::string& name, const std::string& prefab, const Vec3& at, bool active) {
  std::shared_ptr<Prefab> p = Load(prefab);
  if (!p) return nullptr;
  Object* stop = engine.CreateObject(name);
  stop->SetPosition(at);
  engine.Instantiate(*p, stop);
  stop->SetActive(active);
  return stop;
}

PickUpPessangers* PassengerLevel::StopOf(Object* stopObject) {
  return stopObject && stopObject->childCount() ? stopObject->GetChild(0)->GetComponent<PickUpPessangers>() : nullptr;
}

void PassengerLevel::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

void PassengerLevel::PutBus(const Vec3& at) {
  bus->GetComponent<Rigidbody>()->Teleport(at, Quat(1, 0, 0, 0));
}

Object* PassengerLevel::RecoveryOptions() const { return engine.Find("PopUpNotification")->GetChild(5); }

int PassengerLevel::Cash() const { return PlayerPrefs::GetInt("TotalCash"); }
void PassengerLevel::SetCash(int cash) { PlayerPrefs::SetInt("TotalCash", cash); }

void PassengerLevel::BreakDown(bool wreck) {
  if (wreck)
    bc->Health = 0;
  else
    bc->fuel = 0;
  Step(3);
}

int PassengerLevel::PayPanels() const {
  int n = 0;
  for (Object* r : engine.roots()) n += r->name() == "PayCanvas" && !r->destroyPending();
  return n;
}

}  // namespace ks::passtest
