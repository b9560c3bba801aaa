// Engine audio: a looping engine sound whose pitch follows the engine's speed and whose volume
// follows the throttle. It computes `pitch` and `volume` every frame and plays them through an
// AudioSource (engine/audio): `source`, or the first AudioSource on this object or below it
// (the game's bus keeps its engine sound on the child "Audio"). The game switches it on and
// off with the engine: disabled, the sound stops and pitch and volume read 0. With the engine
// stopped (the controller's engineRunning false) it is silent too.
#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect.h"

namespace ks {

class AudioSource;
class VehicleController;

class VehicleEngineAudio : public Component {
  KS_COMPONENT(VehicleEngineAudio, Component)

public:
  // ---- set-up
  Ref<VehicleController> controller;  // null: the one on this object
  Ref<AudioSource> source;            // null: the first on this object or below (inactive too)
  float idlePitch = 0.7f;
  float maxPitch = 1.9f;
  float idleVolume = 0.35f;
  float maxVolume = 1.0f;
  float response = 0.08f;  // seconds for pitch and volume to settle most of the way

  // ---- state, written every frame
  float pitch = 0;
  float volume = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

private:
  AudioSource* Source();
  VehicleController* Controller();
  bool warned_ = false;
  uint64_t nextSearch_ = 0;      // frame to look for a source again while there is none
  Ref<VehicleController> found_;  // the one on this object, while `controller` is null
  static constexpr uint64_t kSearchFrames = 30;
};

}  // namespace ks
