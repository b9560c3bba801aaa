/*
 * Polls the back key each frame and, while the pause canvas is inactive, calls Pause, which counts
 * the call, shows the canvas, hides the HUD's own object and sets the time scale to zero.
 */
#include "tests/game/support/hud_fakes.h"

#include "engine/input/input.h"

namespace ks::fake {

void BackKeyHud::Reflect(ClassBuilder<BackKeyHud>& c) {
  c.Field("pauseCanvas", &BackKeyHud::pauseCanvas).Op("Pause", &BackKeyHud::Pause);
}
KS_DEFINE_COMPONENT(BackKeyHud)

void BackKeyHud::Update() {
  const Input* input = engine().module<Input>();
  if (input && input->GetKeyDown("Escape") && !pauseCanvas->activeSelf()) Pause();
}

void BackKeyHud::Pause() {
  ++pauses;
  pauseCanvas->SetActive(true);
  object().SetActive(false);
  engine().time().SetTimeScale(0);
}

void RegisterHudFakes() { BackKeyHud::StaticClass(); }

}  // namespace ks::fake
