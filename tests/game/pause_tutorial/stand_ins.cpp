#include "stand_ins.h"

#include "engine/input/input.h"

namespace ks::pt {

// Both references are filled by the components themselves, this one in Start and the ad manager's
// earlier, in Awake.
Ref<NavigationDebuger> NavigationDebuger::Instance;
Ref<AdManager> AdManager::instance;

void Bus_Control::Reflect(ClassBuilder<Bus_Control>& c) {
  c.Field("fuel", &Bus_Control::fuel)
      .Field("MaxFuel", &Bus_Control::MaxFuel)
      .Field("Health", &Bus_Control::Health)
      .Field("bus", &Bus_Control::bus)
      .Field("EngineControl", &Bus_Control::EngineControl)
      .Field("Reversemode", &Bus_Control::Reversemode)
      .Field("Drivemode", &Bus_Control::Drivemode)
      .Field("racePressed", &Bus_Control::racePressed)
      .Field("Speed", &Bus_Control::Speed)
      .Field("mobilecontrol", &Bus_Control::mobilecontrol)
      .Field("controls", &Bus_Control::controls)
      .Field("SolidBrake", &Bus_Control::SolidBrake);
}
KS_DEFINE_COMPONENT(Bus_Control)

void VehicleEngineAudio::Reflect(ClassBuilder<VehicleEngineAudio>&) {}
KS_DEFINE_COMPONENT(VehicleEngineAudio)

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

void AdManager::Reflect(ClassBuilder<AdManager>& c) {
  c.Static("instance", &AdManager::instance)
      .Op("show_interstitial", &AdManager::show_interstitial)
      .Op("HideWrapperBanner", &AdManager::HideWrapperBanner);
}
KS_DEFINE_COMPONENT(AdManager)

void BackKeyHud::Reflect(ClassBuilder<BackKeyHud>& c) {
  // The pauses counter is not reflected; it is plain bookkeeping in C++.
  c.Field("pauseCanvas", &BackKeyHud::pauseCanvas).Op("Pause", &BackKeyHud::Pause);
}
KS_DEFINE_COMPONENT(BackKeyHud)

void BackKeyHud::Update() {
  const Input* input = engine().module<Input>();
  // The activeSelf test keeps an open pause screen from being opened and counted again. Checking
  // the key first means pauseCanvas is dereferenced only on a press, when it must be set.
  if (input && input->GetKeyDown("Escape") && !pauseCanvas->activeSelf()) Pause();
}

void BackKeyHud::Pause() {
  ++pauses;
  pauseCanvas->SetActive(true);
  // Deactivates the object this component sits on, so its Update rests until something shows the
  // HUD again.
  object().SetActive(false);
  // Scale 0 stops game time but not frames, so the back key can still be read to resume.
  engine().time().SetTimeScale(0);
}

void RegisterStandIns() {
  Bus_Control::StaticClass();
  VehicleEngineAudio::StaticClass();
  AutoType::StaticClass();
  MapMarker::StaticClass();
  NavigationDebuger::StaticClass();
  SoundManager::StaticClass();
  AdManager::StaticClass();
  BackKeyHud::StaticClass();
}

}  // namespace ks::pt
