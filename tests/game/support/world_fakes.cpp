#include "tests/game/support/world_fakes.h"

namespace ks::fake {

Ref<NavigationDebuger> NavigationDebuger::Instance;

void AutoType::Reflect(ClassBuilder<AutoType>&) {}
KS_DEFINE_COMPONENT(AutoType)

void MapMarker::Reflect(ClassBuilder<MapMarker>& c) { c.Field("isActive", &MapMarker::isActive); }
KS_DEFINE_COMPONENT(MapMarker)

void NavigationDebuger::Reflect(ClassBuilder<NavigationDebuger>& c) {
  c.Field("Target", &NavigationDebuger::Target).Static("Instance", &NavigationDebuger::Instance).Order(-100);
}
KS_DEFINE_COMPONENT(NavigationDebuger)

void SoundManager::Reflect(ClassBuilder<SoundManager>& c) { c.Op("PlayClickSound", &SoundManager::PlayClickSound); }
KS_DEFINE_COMPONENT(SoundManager)

void RegisterWorldFakes() {
  AutoType::StaticClass();
  MapMarker::StaticClass();
  NavigationDebuger::StaticClass();
  SoundManager::StaticClass();
}

}  // namespace ks::fake
