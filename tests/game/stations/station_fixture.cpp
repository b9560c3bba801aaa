/*
 * Builds the small worlds the station tests run in: the director with its coordinator, the notice
 * layer, the bus, other traffic, service zones and animation templates. The parts find each other
 * by object name, child index and parent, so those are what must stay stable. MakeDirector has to
 * run before Coordinator can find anything, and MakeNotices before Notice or XpGot is called,
 * since both go through the stored notice root.
 */
#include "tests/game/stations/station_fixture.h"

#include "engine/ui/text.h"

namespace ks::stationtest {

void AnimProbe::Reflect(ClassBuilder<AnimProbe>&) {}
KS_DEFINE_COMPONENT(AnimProbe)

StationTest::StationTest() : WorldSceneTest("stations") {
  fake::RegisterGameHandlerFake();
  // As the director leaves them at the start of a regular level.
  SceneHandler::CurrentStage = 1;
  SceneHandler::FuelRefilledText = "Fuel Refilled";
  SceneHandler::RepaiedText = "Health Sustained";
  BindPrefs();
}

SceneHandler* StationTest::MakeDirector() {
  Object* o = engine.CreateObject("SceneHandler");
  o->AddComponent<GeneralGameHandler>();
  return o->AddComponent<SceneHandler>();
}

// Looks the object up on each call, so it gives null before MakeDirector and after the component
// has been destroyed.
GeneralGameHandler* StationTest::Coordinator() {
  Object* o = engine.Find("SceneHandler");
  return o ? o->GetComponent<GeneralGameHandler>() : nullptr;
}

Object* StationTest::MakeNotices() {
  notices_ = engine.CreateObject("PopUpNotification");
  // Creation order is the index that Notice() uses: 0 to 12 come first, and "XpGot" must follow
  // them as child 13.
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
  // Inactive objects are included because notices start hidden and their text must still be
  // readable.
  UIText* t = o->GetComponentInChildren<UIText>(/*includeInactive=*/true);
  return t ? t->text : "(no text)";
}

Bus_Control* StationTest::MakeBus(const Vec3& position) {
  auto* control = Bus(position)->GetComponent<Bus_Control>();
  control->Parked = true;
  control->fuel = 50;
  control->MaxFuel = 100;
  control->Health = 100;
  return control;
}

Object* StationTest::MakeCar(const Vec3& position) {
  Object* car = engine.CreateObject("Car");
  car->SetPosition(position);
  Kinematic(car);
  Box("Body", {0, 0, 0}, {2, 2, 2}, false, car);
  return car;
}

// The nesting is site, service, trigger, so a test reaches the service through the trigger's
// parent. The zone extends 7 m either way along z, so a bus centred at z = -40 waits 33 m short of
// it.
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
