// The passenger animation's two end handlers. PickUpAnimationScript sits on the animation
// object that a bus stop places at the bus (tag "Animation"): it takes the driver's controls
// while it exists, and its clip's end event DeleteAnim tells the coordinator to hand control
// back and what follows: a name containing "BusStationOut" marks passengers leaving, which
// completes the level unless a further pick-up follows; otherwise the drop task is shown.
// OnPickupComplete serves animation objects that only hand control back.
//
// Depends on ks_core. The coordinator (GeneralGameHandler), the level director and the bus
// controller are reached by class and member name.
#pragma once
#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

// What follows a finished passenger animation: the coordinator hands control back at its
// next frame; boarding shows the drop task, leaving completes the level unless
// SceneHandler.TwoTimesPassengersPick says another pick-up follows.
void PassengerAnimationEnded(Engine& engine, NameLink& link, bool passengersLeft);

class PickUpAnimationScript : public Component {
  KS_COMPONENT(PickUpAnimationScript, Component)

public:
  // The name rule: an animation of passengers leaving the bus.
  static constexpr const char* kLeavingMark = "BusStationOut";

  void Start() override;
  void OnDestroy() override;
  void DeleteAnim();

private:
  NameLink link_{"PickUpAnimationScript"};
};

class OnPickupComplete : public Component {
  KS_COMPONENT(OnPickupComplete, Component)

public:
  // The event's own record is not passed here: the handler never reads it.
  void ReturnToLastPostion();

private:
  NameLink link_{"OnPickupComplete"};
};

}  // namespace ks
