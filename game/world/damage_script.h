// DamageScript: the click of the breakdown panels' buttons: ButtonClick plays buttonSound
// once on the audio source of its own object (a one-shot: it does not replace the source's
// clip, and several may overlap).
// Depends on ks_core and ks_audio.
#pragma once
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace ks {

class DamageScript : public Component {
  KS_COMPONENT(DamageScript, Component)

public:
  std::shared_ptr<AudioClip> buttonSound;

  void ButtonClick();
};

}  // namespace ks
