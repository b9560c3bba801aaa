// Stand-ins for the world's components (game/world) that other subsystems reach by name, for
// test binaries that do not link the world. A binary that does link it (the director's
// prefab tests) must not register these: a class name stands for one class per process.
#pragma once
#include "engine/core/engine.h"

namespace ks::fake {

// The typewriter: the level code only switches it on and off.
class AutoType : public Component {
  KS_COMPONENT(AutoType, Component)
};

class MapMarker : public Component {
  KS_COMPONENT(MapMarker, Component)
public:
  bool isActive = false;
};

// The route line registers itself when it starts, ahead of the director's start, as the
// real one does.
class NavigationDebuger : public Component {
  KS_COMPONENT(NavigationDebuger, Component)
public:
  static Ref<NavigationDebuger> Instance;
  Ref<Object> Target;
  void Start() override { Instance = this; }
};

// The sound player: every effect asked of it goes to the call log (call_log.h); the clicks are
// counted on it too.
class SoundManager : public Component {
  KS_COMPONENT(SoundManager, Component)
public:
  int clicks = 0;
  void PlayClickSound();
  void PlayGearSound() { Hear("PlayGearSound"); }
  void PlayLargeScream() { Hear("PlayLargeScream"); }
  void StopLargeScream() { Hear("StopLargeScream"); }
  void PlayFailSound() { Hear("PlayFailSound"); }
  void PlayEngineStart1() { Hear("PlayEngineStart1"); }
  void PlayEngineOff() { Hear("PlayEngineOff"); }
  void PlayEngineOnOff() { Hear("PlayEngineOnOff"); }
  void PlayReverseSound() { Hear("PlayReverseSound"); }
  void PlayIndicatorSound() { Hear("PlayIndicatorSound"); }

private:
  void Hear(const char* op);
};

// AutoType, MapMarker, NavigationDebuger, SoundManager.
void RegisterWorldFakes();
// SoundManager alone, for a binary with no world (the bus's and the HUD's).
void RegisterSoundManagerFake();

}  // namespace ks::fake
