#include "game/level/ad_calls.h"

#include "engine/core/engine.h"

namespace ks {

Component* AdCalls::Find() {
  if (Component* c = link_.StaticComponent("AdManager", "instance", true)) return c;
  // Before the coordinator has registered itself (or with a build that keeps no static), the
  // first live one in the world will do.
  if (const ClassInfo* cls = ClassRegistry::Find("AdManager")) return engine_.FindObjectOfType(*cls);
  return nullptr;
}

Component* AdCalls::Coordinator() {
  if (Component* c = Find()) return c;
  link_.Miss("ads:none", "no ad coordinator (AdManager): the ad call does nothing");
  return nullptr;
}

void AdCalls::ShowInterstitial() { link_.Call(Coordinator(), "show_interstitial"); }
void AdCalls::HideWrapperBannerIfShown() { link_.Call(Coordinator(), "HideWrapperBanner"); }
void AdCalls::ShowWrapperInterstitialIfReady() { link_.Call(Coordinator(), "ShowWrapperInterstitial"); }
void AdCalls::ShowWrapperRewardedVideo(Object* receiver) {
  link_.Call(Coordinator(), "ShowWrapperRewardedVideo", Value(ObjectValue{receiver}));
}

}  // namespace ks
