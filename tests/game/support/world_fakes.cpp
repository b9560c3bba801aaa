#include "tests/game/support/world_fakes.h"

#include "tests/game/support/call_log.h"

namespace ks::fake {

Ref<NavigationDebuger> NavigationDebuger::Instance;

void AutoType::Reflect(ClassBuilder<AutoType>&) {}
KS_DEFINE_COMPONENT(AutoType)

void MapMarker::Reflect(ClassBuilder<MapMarker>& c) { c.Field("isActive", &MapMarker::isActive); }
KS_DEFINE_COMPONENT(MapMarker)

void NavigationDebuger::Reflect(ClassBuilder<NavigationDebuger>& c) {
  // The low order lets Start run, and so Instance be set, before the director starts in the same
  // frame.
  c.Field("Target", &NavigationDebuger::Target).Static("Instance", &NavigationDebuger::Instance).Order(-100);
}
KS_DEFINE_COMPONENT(NavigationDebuger)

void SoundManager::Reflect(ClassBuilder<SoundManager>& c) {
  c.Op("PlayClickSound", &SoundManager::PlayClickSound)
      .Op("PlayGearSound", &SoundManager::PlayGearSound)
      .Op("PlayLargeScream", &SoundManager::PlayLargeScream)
      .Op("StopLargeScream", &SoundManager::StopLargeScream)
      .Op("PlayFailSound", &SoundManager::PlayFailSound)
      .Op("PlayEngineStart1", &SoundManager::PlayEngineStart1)
      .Op("PlayEngineOff", &SoundManager::PlayEngineOff)
      .Op("PlayEngineOnOff", &SoundManager::PlayEngineOnOff)
      .Op("PlayReverseSound", &SoundManager::PlayReverseSound)
      .Op("PlayIndicatorSound", &SoundManager::PlayIndicatorSound);
}
KS_DEFINE_COMPONENT(SoundManager)

void SoundManager::PlayClickSound() {
  ++clicks;
  Hear("PlayClickSound");
}

void SoundManager::Hear(const char* op) { Calls().Note(*this, op); }

void RegisterSoundManagerFake() { SoundManager::StaticClass(); }

void RegisterWorldFakes() {
  AutoType::StaticClass();
  MapMarker::StaticClass();
  NavigationDebuger::StaticClass();
  RegisterSoundManagerFake();
}

}  // namespace ks::fake
