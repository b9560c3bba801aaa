// Stand-ins for the components of other subsystems that the pause screen and the tutorial
// reach by name. Each has the class name and only the members that are read, written or
// called, and records what was done to it. The UI (texts, images, canvases, rects) is the
// engine's own, so this binary links no other stand-in of those names.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace ks::pt {

class Bus_Control : public Component {
  KS_COMPONENT(Bus_Control, Component)
public:
  float fuel = 0, MaxFuel = 0;
  int Health = 100;
  bool bus = true;  // bus form; false in plane form
  bool EngineControl = false, Reversemode = false, Drivemode = false, racePressed = false;
  float Speed = 0;
  bool mobilecontrol = true, controls = true, SolidBrake = false;
};

class VehicleEngineAudio : public Component {
  KS_COMPONENT(VehicleEngineAudio, Component)
};

class AutoType : public Component {
  KS_COMPONENT(AutoType, Component)
};

class MapMarker : public Component {
  KS_COMPONENT(MapMarker, Component)
public:
  bool isActive = false;
};

class NavigationDebuger : public Component {
  KS_COMPONENT(NavigationDebuger, Component)
public:
  static Ref<NavigationDebuger> Instance;
  Ref<Object> Target;
  void Start() override { Instance = this; }
};

class SoundManager : public Component {
  KS_COMPONENT(SoundManager, Component)
public:
  int clicks = 0;
  void PlayClickSound() { ++clicks; }
};

class AdManager : public Component {
  KS_COMPONENT(AdManager, Component)
public:
  static Ref<AdManager> instance;
  std::vector<std::string> calls;
  void Awake() override { instance = this; }
  void show_interstitial() { calls.push_back("show_interstitial"); }
  void HideWrapperBanner() {}
};

// The driving HUD's part in pausing, as the HUD does it: the back key opens the pause screen
// while it is closed; the HUD hides itself and the game freezes.
class BackKeyHud : public Component {
  KS_COMPONENT(BackKeyHud, Component)
public:
  Ref<Object> pauseCanvas;
  int pauses = 0;
  void Update() override;
  void Pause();
};

void RegisterStandIns();

}  // namespace ks::pt
