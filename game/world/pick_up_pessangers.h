// PickUpPessangers: a bus stop, on the stop's trigger object (a child of the stop object,
// which holds what the player sees). When the player's bus stands still inside it, the stop
// hides the driving HUD, pauses the bus's engine key and, half a second later, switches the
// view off and places the passenger animation at the bus's door: people boarding at a
// pick-up stop (at the bus's last child), people leaving at a drop stop (at its second-to-last
// child). Then the stop object goes. A pick-up stop reveals its drop stop and points the
// route line at it; a drop stop may hand on to a further pick-up stop.
//
// Depends on ks_core and ks_physics. The bus controller, the level director's statics, the
// route line and the coordinator (GeneralGameHandler) are reached by class and member name.
// It never moves the bus; a missing object ends that one step with one log line.
#pragma once
#include <memory>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

class PickUpPessangers : public Component {
  KS_COMPONENT(PickUpPessangers, Component)

public:
  bool PassangerPick = false;                     // pick-up stop (true) or drop stop
  std::shared_ptr<Prefab> PassangerPickAnimation; // created at the bus's door
  Ref<Object> NextDestination;                    // pick-up stops: where these passengers leave
  Ref<Object> NextPickupLocation;                 // drop stops: a further pick-up, may be empty
  Ref<Object> CollidingObject;                    // the bus's root object, when triggered
  bool AnimDone = false;                          // the pick-up has been triggered
  bool Anim2Done = false;                         // the drop has been triggered

  // The delay from the stop check to the animation, game seconds.
  static constexpr float kAnimationDelay = 0.5f;

  void OnEnable() override;
  void OnTriggerStay(Collider& other) override;

  void PlayPickupAnimation();
  void PlayDropAnimation();

private:
  bool BusStandsStill(Object* busRoot);
  // `fromEnd`: 1 places at the bus's last child, 2 at the second-to-last.
  void PlaceAnimation(int fromEnd);
  void SwitchViewOff();

  NameLink link_{"PickUpPessangers"};
};

}  // namespace ks
