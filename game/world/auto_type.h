// AutoType: types a text widget's text out character by character each time it is enabled:
// a character, one frame, then letterPause / 2 seconds of game time, and so on. Callers set
// the widget's text and then enable the component. When the last character is out, an audio
// source on the object (a typing sound the scene may play) is stopped.
#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"

namespace ks {

class AutoType : public Component {
  KS_COMPONENT(AutoType, Component)

public:
  float letterPause = 0.2f;
  std::string message;  // the text being typed, taken from the widget when enabled
  std::shared_ptr<AudioClip> sound;  // for the scene; not played here

  void OnEnable() override;

private:
  Coroutine TypeText();
  CoroutineId typing_ = 0;
};

}  // namespace ks
