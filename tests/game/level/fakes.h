// Stand-ins for the components of other subsystems that the level director reaches by name:
// each has the class name and just the members the director reads, writes or calls, and
// records what was done to it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/level/level_platform.h"

namespace ks::fake {

class Bus_Control : public Component {
  KS_COMPONENT(Bus_Control, Component)
public:
  float fuel = 0;
  float MaxFuel = 0;
  int Health = 200;
  bool mobilecontrol = true;
  bool SolidBrake = false;
  bool controls = true;
};

class EngineScript : public Component {
  KS_COMPONENT(EngineScript, Component)
public:
  float currentSpeed = 0;
};

class VehicleInput : public Component {
  KS_COMPONENT(VehicleInput, Component)
public:
  float handbrake = 0;
};

class VehicleEngineAudio : public Component {
  KS_COMPONENT(VehicleEngineAudio, Component)
};

class Animator : public Component {
  KS_COMPONENT(Animator, Component)
};

// The typewriter: the director only switches it on and off.
class AutoType : public Component {
  KS_COMPONENT(AutoType, Component)
};

class Text : public Component {
  KS_COMPONENT(Text, Component)
public:
  std::string text;
};

class Image : public Component {
  KS_COMPONENT(Image, Component)
public:
  float fillAmount = 1;
};

class Button : public Component {
  KS_COMPONENT(Button, Component)
public:
  bool interactable = true;
};

class MapMarker : public Component {
  KS_COMPONENT(MapMarker, Component)
public:
  bool isActive = false;
};

// The route line registers itself when it starts, before the director's start.
class NavigationDebuger : public Component {
  KS_COMPONENT(NavigationDebuger, Component)
public:
  static Ref<NavigationDebuger> Instance;
  Ref<Object> Target;
  void Start() override { Instance = this; }
};

class GeneralGameHandler : public Component {
  KS_COMPONENT(GeneralGameHandler, Component)
public:
  int renewed = 0;
  void SOSAndRenew() { ++renewed; }
};

// The ad coordinator, recording every call; a rewarded video is "watched" by the test.
class AdManager : public Component {
  KS_COMPONENT(AdManager, Component)
public:
  static Ref<AdManager> instance;
  std::vector<std::string> calls;
  Ref<Object> rewardReceiver;
  bool rewardedAvailable = true;

  void Awake() override { instance = this; }
  void show_interstitial() { calls.push_back("show_interstitial"); }
  void HideWrapperBanner() { calls.push_back("HideWrapperBanner"); }
  void ShowWrapperInterstitial() { calls.push_back("ShowWrapperInterstitial"); }
  void ShowWrapperRewardedVideo(Object* receiver) {
    calls.push_back("ShowWrapperRewardedVideo");
    if (rewardedAvailable) rewardReceiver = receiver;
  }
  // The video ends: the receiver's RewardAction is called with the outcome.
  void FinishVideo(bool watched);
  int Count(const std::string& call) const;
};

// The device services: the test decides when the probe ends and how.
class Platform : public LevelPlatform {
public:
  std::vector<std::string> probes, opened;
  std::shared_ptr<ConnectionProbe> pending;
  bool canOpen = true;

  std::shared_ptr<ConnectionProbe> StartProbe(const std::string& url) override {
    probes.push_back(url);
    pending = std::make_shared<ConnectionProbe>();
    return pending;
  }
  bool OpenURL(const std::string& url) override {
    if (canOpen) opened.push_back(url);
    return canOpen;
  }
  std::string ApplicationIdentifier() const override { return "org.kerbside.game"; }

  void FinishProbe(bool ok) {
    pending->failed = !ok;
    pending->progress = 1;
    pending->isDone = true;
  }
};

// Makes every fake known to the class registry.
void RegisterFakes();

}  // namespace ks::fake
