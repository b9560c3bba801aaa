// VehiclesAI: a traffic vehicle moved along its path by the PathTween on the same object. It
// halts (the tween is disabled) while the player's bus (a collider whose root is tagged
// "Player") or another vehicle's rear (a collider tagged "CarBack") is inside its trigger, and
// resumes when the last of them has left.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace ks {

class VehiclesAI : public Component {
  KS_COMPONENT(VehiclesAI, Component)

public:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  // Blocking colliders inside the trigger now.
  std::size_t blockerCount() const;

private:
  static bool Blocks(Collider& other);
  void SetMoving(bool moving);
  // The bus is a compound of several colliders, each reported on its own: the vehicle moves
  // on only when none of them is left in front of it.
  std::vector<Ref<Collider>> blockers_;
};

}  // namespace ks
