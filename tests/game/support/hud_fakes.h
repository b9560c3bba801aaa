// A stand-in for the driving HUD's part in pausing, for test binaries without the HUD: the
// back key opens the pause screen while it is closed; the HUD hides itself and the game
// freezes, as the HUD does it.
#pragma once
#include "engine/core/engine.h"

namespace ks::fake {

class BackKeyHud : public Component {
  KS_COMPONENT(BackKeyHud, Component)
public:
  Ref<Object> pauseCanvas;
  int pauses = 0;
  void Update() override;
  void Pause();
};

// BackKeyHud.
void RegisterHudFakes();

}  // namespace ks::fake
