// The level's calls to the ad coordinator ("AdManager", one object kept alive across
// scenes and reached through its static `instance`), made by name so the level builds and is
// tested without the services code. The coordinator also fronts the ad wrapper for the level:
// the wrapper's banner, its own interstitial and its rewarded video are operations of the
// coordinator here. With no coordinator every call does nothing but log one line.
// Depends on ks_core and NameLink.
#pragma once
#include "engine/core/by_name.h"

namespace ks {

class Engine;

class AdCalls {
public:
  AdCalls(Engine& engine, NameLink& link) : engine_(engine), link_(link) {}

  // AdManager.show_interstitial: the coordinator's own fallback order.
  void ShowInterstitial();
  // AdManager.HideWrapperBanner: hides the wrapper's banner when one is on screen.
  void HideWrapperBannerIfShown();
  // AdManager.ShowWrapperInterstitial: shows the wrapper's interstitial when one is ready.
  void ShowWrapperInterstitialIfReady();
  // AdManager.ShowWrapperRewardedVideo(receiver): shows a rewarded video when one is
  // available, and when it ends calls the operation "RewardAction" (bool: watched to the end)
  // on the receiver's component that declares it. With none available nothing happens.
  void ShowWrapperRewardedVideo(Object* receiver);
  // Whether there is a coordinator to call; nothing is logged either way.
  bool CoordinatorPresent() { return Find() != nullptr; }

private:
  Component* Find();         // the coordinator, or null
  Component* Coordinator();  // the same, with one log line when there is none
  Engine& engine_;
  NameLink& link_;
};

}  // namespace ks
