#include "tests/game/support/world_scene_test.h"

#include "game/world/register.h"

namespace ks::test {

// engine is declared before physics in the class, so it exists when the module is added to it.
WorldSceneTest::WorldSceneTest(std::string prefix)
    : physics(&engine.AddModule(std::make_unique<PhysicsWorld>(engine))), prefix_(std::move(prefix)) {
  RegisterWorldClasses();
  // The world reaches them by name: their statics through the class registry.
  fake::RegisterDirectorFake();
  fake::RegisterBusControlFake();
  fake::SceneHandler::ResetStatics();
}

WorldSceneTest::~WorldSceneTest() { engine.DestroyAllNow(false); }

void WorldSceneTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

// Adding 0.5 rounds to the nearest frame: 0.3 s gives 15.5, cut to 15, where a quotient just under
// 15 would otherwise lose a frame.
void WorldSceneTest::Run(double seconds) { Step(int(seconds / 0.02 + 0.5)); }

fake::SceneHandler* WorldSceneTest::Director() {
  return engine.CreateObject("SceneHandler")->AddComponent<fake::SceneHandler>();
}

Object* WorldSceneTest::Bus(const Vec3& position) {
  bus_ = engine.CreateObject("PlayerBus");
  bus_->SetTag("Player");
  bus_->SetPosition(position);
  Kinematic(bus_);
  bus_->AddComponent<fake::Bus_Control>();
  Box("BusBase", {0, 0, 0}, {2, 2, 2}, false, bus_)->SetTag("BusBase");
  return bus_;
}

void WorldSceneTest::BindPrefs() {
  if (!prefs_) prefs_ = std::make_unique<TempPrefs>(prefix_);
}

}  // namespace ks::test
