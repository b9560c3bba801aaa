#include "tests/game/stations/station_fixture.h"

#include <unistd.h>

#include <algorithm>

#include "engine/prefs/player_prefs.h"
#include "engine/ui/text.h"
#include "game/world/register.h"

namespace ks::stationtest {

int SceneHandler::CurrentStage = 0;
int SceneHandler::CurrentLevel = 0;
std::string SceneHandler::Task, SceneHandler::FuelRefilledText, SceneHandler::RepaiedText;
bool SceneHandler::FuelRefill = false;
bool SceneHandler::HealthRefill = false;

void SceneHandler::ResetStatics() {
  CurrentStage = 1;
  CurrentLevel = 0;
  Task.clear();
  FuelRefilledText = "Fuel Refilled";
  RepaiedText = "Health Sustained";
  FuelRefill = HealthRefill = false;
}

void SceneHandler::LevelComplete() {
  ++levelCompletes;
  levelCompleteTimes.push_back(engine().time().time());
}

void SceneHandler::Reflect(ClassBuilder<SceneHandler>& c) {
  c.Field("InstructionGroup", &SceneHandler::InstructionGroup)
      .Op("LevelComplete", &SceneHandler::LevelComplete)
      .Op("ShowSmallInstruction", &SceneHandler::ShowSmallInstruction)
      .Op("HideSmallInstruction", &SceneHandler::HideSmallInstruction)
      .Static("CurrentStage", &SceneHandler::CurrentStage)
      .Static("CurrentLevel", &SceneHandler::CurrentLevel)
      .Static("Task", &SceneHandler::Task)
      .Static("FuelRefill", &SceneHandler::FuelRefill)
      .Static("HealthRefill", &SceneHandler::HealthRefill)
      .Static("FuelRefilledText", &SceneHandler::FuelRefilledText)
      .Static("RepaiedText", &SceneHandler::RepaiedText);
}
KS_DEFINE_COMPONENT(SceneHandler)

void GeneralGameHandler::FuelRefill() {
  ++refills;
  Object* player = engine().FindWithTag("Player");
  if (Bus_Control* bus = player ? player->GetComponent<Bus_Control>() : nullptr) bus->Fuel_Reset();
}

void GeneralGameHandler::Reflect(ClassBuilder<GeneralGameHandler>& c) { c.Op("FuelRefill", &GeneralGameHandler::FuelRefill); }
KS_DEFINE_COMPONENT(GeneralGameHandler)

void Bus_Control::Fuel_Reset() {
  ++resets;
  fuel = MaxFuel;
  fillTimes.push_back(engine().time().time());
}

void Bus_Control::Reflect(ClassBuilder<Bus_Control>& c) {
  c.Field("Parked", &Bus_Control::Parked)
      .Field("Speed", &Bus_Control::Speed)
      .Field("fuel", &Bus_Control::fuel)
      .Field("MaxFuel", &Bus_Control::MaxFuel)
      .Field("Health", &Bus_Control::Health)
      .Op("Fuel_Reset", &Bus_Control::Fuel_Reset)
      .Op("HealthRegain", &Bus_Control::HealthRegain)
      .Op("SOS_Function", &Bus_Control::SOS_Function);
}
KS_DEFINE_COMPONENT(Bus_Control)

void AnimProbe::Reflect(ClassBuilder<AnimProbe>&) {}
KS_DEFINE_COMPONENT(AnimProbe)

StationTest::StationTest() : physics(&engine.AddModule(std::make_unique<PhysicsWorld>(engine))) {
  RegisterWorldClasses();
  // Statics and operations are reached through the class registry.
  SceneHandler::StaticClass();
  GeneralGameHandler::StaticClass();
  Bus_Control::StaticClass();
  SceneHandler::ResetStatics();

  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(name.begin(), name.end(), '/', '_');
  prefsDir_ = std::filesystem::temp_directory_path() / ("kerbside-stations-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(prefsDir_);
  prefs_ = std::make_unique<Prefs>(prefsDir_ / "prefs.sqlite");
  PlayerPrefs::Bind(prefs_.get());
}

StationTest::~StationTest() {
  engine.DestroyAllNow(false);
  PlayerPrefs::Bind(nullptr);
  prefs_.reset();
  std::filesystem::remove_all(prefsDir_);
}

void StationTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

void StationTest::Run(double seconds) { Step(int(seconds / 0.02 + 0.5)); }

Object* StationTest::Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger, Object* parent) {
  Object* o = engine.CreateObject(name, parent);
  if (parent)
    o->SetLocalPosition(position);
  else
    o->SetPosition(position);
  auto* b = o->AddComponent<BoxCollider>();
  b->SetSize(size);
  b->SetIsTrigger(trigger);
  return o;
}

SceneHandler* StationTest::MakeDirector() {
  Object* o = engine.CreateObject("SceneHandler");
  o->AddComponent<GeneralGameHandler>();
  return o->AddComponent<SceneHandler>();
}

GeneralGameHandler* StationTest::Coordinator() {
  Object* o = engine.Find("SceneHandler");
  return o ? o->GetComponent<GeneralGameHandler>() : nullptr;
}

Object* StationTest::MakeNotices() {
  notices_ = engine.CreateObject("PopUpNotification");
  for (int i = 0; i <= 12; ++i) {
    Object* notice = engine.CreateObject(Cat("Notice", i), notices_);
    notice->SetActive(false);
    Object* label = engine.CreateObject(i == 12 ? "cash" : "Label", notice);
    label->AddComponent<UIText>();
  }
  Object* xp = engine.CreateObject("XpGot", notices_);
  xp->SetActive(false);
  engine.CreateObject("Label", xp)->AddComponent<UIText>();
  return notices_;
}

Object* StationTest::Notice(int index) const { return notices_->GetChild(std::size_t(index)); }
Object* StationTest::XpGot() const { return notices_->Find("XpGot"); }

std::string StationTest::TextBelow(Object* o) {
  UIText* t = o->GetComponentInChildren<UIText>(/*includeInactive=*/true);
  return t ? t->text : "(no text)";
}

Bus_Control* StationTest::MakeBus(const Vec3& position) {
  bus_ = engine.CreateObject("PlayerBus");
  bus_->SetTag("Player");
  bus_->SetPosition(position);
  auto* rb = bus_->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  rb->SetUseGravity(false);
  auto* control = bus_->AddComponent<Bus_Control>();
  Box("BusBase", {0, 0, 0}, {2, 2, 2}, false, bus_)->SetTag("BusBase");
  return control;
}

Object* StationTest::MakeCar(const Vec3& position) {
  Object* car = engine.CreateObject("Car");
  car->SetPosition(position);
  auto* rb = car->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  rb->SetUseGravity(false);
  Box("Body", {0, 0, 0}, {2, 2, 2}, false, car);
  return car;
}

Object* StationTest::MakeZone(const std::string& service, const Vec3& at) {
  Object* site = engine.CreateObject("Site");
  site->SetPosition(at);
  Object* s = engine.CreateObject(service, site);
  return Box("Trigger", {0, 0, 0}, {4, 4, 14}, true, s);
}

std::shared_ptr<Prefab> StationTest::Template(const std::string& name) {
  auto root = std::make_unique<Object>(name);
  auto anim = std::make_unique<Object>("Anim");
  anim->AddComponent<AnimProbe>();
  root->AddChild(std::move(anim));
  return std::make_shared<Prefab>(std::move(root));
}

}  // namespace ks::stationtest
