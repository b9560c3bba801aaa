// SoundManager: a sound-effect player. The level director's object, the HUD and the bus each
// carry one beside their own AudioSource; a caller picks the instance by the object it finds
// and asks for an effect by name. Most effects are one-shots that overlap on that source
// without replacing its clip; PlayHorn and StopLargeScream stop the whole source first (any
// one-shot still sounding there is cut too), PlayLargeScream makes scream2 the source's clip.
// It never reads the sound setting: muting is the engine's listener volume.
#pragma once
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace ks {

class SoundManager : public Component {
  KS_COMPONENT(SoundManager, Component)

public:
  std::shared_ptr<AudioClip> Cash, horn, scream1, scream2, EngineStart1, gear, ReverseSound, fuelFill, Click, EngineOff,
      EngineOnOff, FailSound, IndicatorSound, CheckPoint;

  void PlayCheckPointSound();
  void PlayHorn();
  void PlayCashLoseSound();
  void PlaySmallScream();
  void PlayLargeScream();
  void StopLargeScream();
  void PlayFailSound();
  void PlayEngineStart1();
  void PlayEngineOff();
  void PlayEngineOnOff();
  void PlayGearSound();
  void PlayReverseSound();
  void PlayIndicatorSound();
  void PlayFuelSound();
  void PlayClickSound();

private:
  AudioSource& Source() const;
  void OneShot(const std::shared_ptr<AudioClip>& clip) const;
};

}  // namespace ks
