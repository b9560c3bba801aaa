/*
 * Defines the fake components that the level tests run the game code against. Each Reflect() lists
 * the fields, operations and statics that can be reached by name, and RegisterFakes() asks for
 * every class once so that they are known before a scene names them. AdManager also lets a test
 * count the calls in its log and deliver the outcome of a rewarded video.
 */
#include "fakes.h"

#include <algorithm>

namespace ks::fake {

// One per process, not one per engine, and also reachable by name through Static() in the matching
// Reflect(). The two names differ in case, "Instance" and "instance".
Ref<NavigationDebuger> NavigationDebuger::Instance;
Ref<AdManager> AdManager::instance;

// The strings are the names used for lookup, so renaming a member must leave its string alone.
void Bus_Control::Reflect(ClassBuilder<Bus_Control>& c) {
  c.Field("fuel", &Bus_Control::fuel)
      .Field("MaxFuel", &Bus_Control::MaxFuel)
      .Field("Health", &Bus_Control::Health)
      .Field("mobilecontrol", &Bus_Control::mobilecontrol)
      .Field("SolidBrake", &Bus_Control::SolidBrake)
      .Field("controls", &Bus_Control::controls);
}
KS_DEFINE_COMPONENT(Bus_Control)

void EngineScript::Reflect(ClassBuilder<EngineScript>& c) { c.Field("currentSpeed", &EngineScript::currentSpeed); }
KS_DEFINE_COMPONENT(EngineScript)

void VehicleInput::Reflect(ClassBuilder<VehicleInput>& c) { c.Field("handbrake", &VehicleInput::handbrake); }
KS_DEFINE_COMPONENT(VehicleInput)

void VehicleEngineAudio::Reflect(ClassBuilder<VehicleEngineAudio>&) {}
KS_DEFINE_COMPONENT(VehicleEngineAudio)

void Animator::Reflect(ClassBuilder<Animator>&) {}
KS_DEFINE_COMPONENT(Animator)

void AutoType::Reflect(ClassBuilder<AutoType>&) {}
KS_DEFINE_COMPONENT(AutoType)

void Text::Reflect(ClassBuilder<Text>& c) { c.Field("text", &Text::text); }
KS_DEFINE_COMPONENT(Text)

void Image::Reflect(ClassBuilder<Image>& c) { c.Field("fillAmount", &Image::fillAmount); }
KS_DEFINE_COMPONENT(Image)

void Button::Reflect(ClassBuilder<Button>& c) { c.Field("interactable", &Button::interactable); }
KS_DEFINE_COMPONENT(Button)

void MapMarker::Reflect(ClassBuilder<MapMarker>& c) { c.Field("isActive", &MapMarker::isActive); }
KS_DEFINE_COMPONENT(MapMarker)

void NavigationDebuger::Reflect(ClassBuilder<NavigationDebuger>& c) {
  c.Field("Target", &NavigationDebuger::Target).Static("Instance", &NavigationDebuger::Instance);
}
KS_DEFINE_COMPONENT(NavigationDebuger)

void GeneralGameHandler::Reflect(ClassBuilder<GeneralGameHandler>& c) {
  c.Op("SOSAndRenew", &GeneralGameHandler::SOSAndRenew);
}
KS_DEFINE_COMPONENT(GeneralGameHandler)

void AdManager::Reflect(ClassBuilder<AdManager>& c) {
  c.Static("instance", &AdManager::instance)
      .Op("show_interstitial", &AdManager::show_interstitial)
      .Op("HideWrapperBanner", &AdManager::HideWrapperBanner)
      .Op("ShowWrapperInterstitial", &AdManager::ShowWrapperInterstitial)
      .Op("ShowWrapperRewardedVideo", &AdManager::ShowWrapperRewardedVideo);
}
KS_DEFINE_COMPONENT(AdManager)

void AdManager::FinishVideo(bool watched) {
  // With no receiver set, or one that no longer exists, the result of the video is dropped.
  Object* receiver = rewardReceiver.get();
  if (!receiver) return;
  for (std::size_t i = 0; i < receiver->componentCount(); ++i)
    if (receiver->componentAt(i)->GetClass().FindOp("RewardAction")) {
      // Only the first component with this operation is called; with two of them, the second hears
      // nothing. The value is passed on even when it is false, so the receiver decides what an
      // unfinished video means. Returning at once also avoids touching the receiver after a call
      // that may have changed it.
      receiver->componentAt(i)->CallOperation("RewardAction", Value(watched));
      return;
    }
}

// Matches whole names, so "show_interstitial" and "ShowWrapperInterstitial" are counted apart.
int AdManager::Count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }

// The results are ignored; the calls are made for their effect. The list matches the
// KS_DEFINE_COMPONENT lines above, so a new fake needs an entry in both places.
void RegisterFakes() {
  Bus_Control::StaticClass();
  EngineScript::StaticClass();
  VehicleInput::StaticClass();
  VehicleEngineAudio::StaticClass();
  Animator::StaticClass();
  AutoType::StaticClass();
  Text::StaticClass();
  Image::StaticClass();
  Button::StaticClass();
  MapMarker::StaticClass();
  NavigationDebuger::StaticClass();
  GeneralGameHandler::StaticClass();
  AdManager::StaticClass();
}

}  // namespace ks::fake
