// GarageScript: a garage whose door (the child "Door" of the garage's trigger object) opens
// when a collider tagged "BusBase" enters the trigger and closes when it leaves. The door's
// local z scale steps by 0.1 every 0.1 s: 1 is shut, 0 or just below is open.
#pragma once
#include "engine/core/engine.h"

namespace ks {

class GarageScript : public Component {
  KS_COMPONENT(GarageScript, Component)

public:
  Ref<Object> door;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  void OpenTheDoor();
  void CloseTheDoor();
};

}  // namespace ks
