// Rigid-body pause: freezes the body on its object in place and later lets it go again as it
// was. While paused the body keeps its place and its contacts (it is held, not taken out of
// the world, so zones it stands in do not report it leaving), nothing moves it, and the
// vehicle's wheels push on it in vain; on resume its constraints come back and, unless
// restoreVelocity is off, the velocity it had.
//
// It pauses on Pause() and, with followTimeScale, while the game's time scale is 0 (checked
// every frame); it resumes on Resume() (or when the time scale comes back, for a pause that
// time caused). Disabling it (plane mode) resumes a paused body, so it never stays frozen.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/reflect.h"

namespace ks {

class Rigidbody;

class RigidbodyPause : public Component {
  KS_COMPONENT(RigidbodyPause, Component)

public:
  // ---- set-up
  Ref<Rigidbody> body;          // null: the Rigidbody on this object
  bool followTimeScale = true;  // pause while the time scale is 0
  bool restoreVelocity = true;

  // ---- state
  bool paused = false;

  void Pause();
  void Resume();

  void OnDisable() override;
  void Update() override;

private:
  Rigidbody* Body();
  void Freeze(Rigidbody& rb);

  Ref<Rigidbody> frozen_;  // the body held now
  bool byTime_ = false;    // the pause came from the time scale
  int constraints_ = 0;
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
};

}  // namespace ks
