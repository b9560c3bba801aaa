// Stand-ins for the services around the level director: the recovery coordinator, the ad
// coordinator and the device. Each records what was asked of it, and the test plays the
// other side (a video watched or not, a connection probe that ends).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/level/level_platform.h"

namespace ks::fake {

// The recovery coordinator beside the director, in place of the real GeneralGameHandler
// (registering it replaces the real class's name): counts the recoveries and refills asked of
// it.
class GeneralGameHandler : public Component {
  KS_COMPONENT(GeneralGameHandler, Component)
public:
  int renewed = 0;
  int refills = 0;
  // What the director's prefab wires to it: the not-enough-cash panel, the pause screen and
  // the roadside-help buttons.
  std::shared_ptr<Prefab> PayCanvas;
  Ref<Object> PauseCanvas;
  void SOSAndRenew() { ++renewed; }
  void SubtractOneGrandCash(Object*) {}
  void ShowControlCanvas() {}
  // The station refuel's fill, as the real one does it: the "Player"'s Bus_Control gets a
  // full tank (Fuel_Reset).
  void FuelRefill();
};

// The ad coordinator, recording every call by its operation's name, here and in the call log
// (call_log.h).
class AdManager : public Component {
  KS_COMPONENT(AdManager, Component)
public:
  static Ref<AdManager> instance;
  std::vector<std::string> calls;
  int videosAsked = 0;  // rewarded videos
  Ref<Object> rewardReceiver;
  bool rewardedAvailable = true;  // false: a rewarded video is asked for but none comes

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance.get() == this) instance = nullptr;
  }
  void show_interstitial() { Hear("show_interstitial"); }
  void HideWrapperBanner() { Hear("HideWrapperBanner"); }
  void ShowWrapperInterstitial() { Hear("ShowWrapperInterstitial"); }
  void ShowWrapperRewardedVideo(Object* receiver) {
    Hear("ShowWrapperRewardedVideo");
    ++videosAsked;
    if (rewardedAvailable) rewardReceiver = receiver;
  }
  // The video ends: the receiver's "RewardAction" operation hears the outcome. The receiver
  // stays, so a test can end the same video again with another outcome. Fails the test when
  // no video was asked for or the receiver does not listen.
  void FinishVideo(bool watched);
  int Count(const std::string& call) const;

private:
  void Hear(const char* op);
};

// The device services: the test decides when the connection probe ends and how, and whether
// links open.
class Platform : public LevelPlatform {
public:
  std::vector<std::string> probes, opened;
  std::shared_ptr<ConnectionProbe> pending;
  bool canOpen = true;

  std::shared_ptr<ConnectionProbe> StartProbe(const std::string& url) override;
  bool OpenURL(const std::string& url) override;
  std::string ApplicationIdentifier() const override { return "org.kerbside.game"; }
  void FinishProbe(bool ok);
};

void RegisterAdManagerFake();
// Only in a binary that stands it in for the real coordinator (the real one is registered by
// RegisterLevelClasses: call this after it).
void RegisterGameHandlerFake();

}  // namespace ks::fake
