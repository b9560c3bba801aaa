// ShakeManager: a trigger zone around the bus that reports bumps. A solid collider entering
// it (other than the level's boundaries "EnvBoundary" and traffic's "CarBack") shakes the main
// camera for 2 s and, while the bus is not wrecked, counts one bump against passenger
// satisfaction (CanvasControlls.CustomerStatisfactionlevel). Anything leaving the zone stops
// the shake.
// Depends on ks_core and ks_physics; reads the bus's Health by name (NameLink).
#pragma once
#include "engine/core/by_name.h"
#include "engine/core/engine.h"
#include "game/vehicle/camera_shake.h"
#include "game/vehicle/peer_calls.h"

namespace ks {

class ShakeManager : public Component {
  KS_COMPONENT(ShakeManager, Component)

public:
  Ref<CameraShake> camera_shake;  // on the object tagged "MainCamera", found at start

  // Not reflected: the class name of the bus controller, read by name.
  PeerClasses peers;

  static constexpr float kBumpShakeSeconds = 2;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void GetRidOFFShake();

private:
  NameLink link_{"ShakeManager"};
};

}  // namespace ks
