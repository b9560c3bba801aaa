/*
 * Runs a stop from trigger to removal in two stages. OnTriggerStay waits for a bus at rest,
 * prepares the next stop, pauses the bus and schedules one of the two Play operations by name.
 * These only choose the anchor and leave the rest to PlaceAnimation, which switches the view off,
 * creates the animation and deactivates the stop. CollidingObject carries the bus from the first
 * stage to the second, and AnimDone or Anim2Done keeps the steps in between from scheduling again.
 */
#include "game/world/pick_up_pessangers.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/world/pickup_animation.h"

namespace ks {

void PickUpPessangers::Reflect(ClassBuilder<PickUpPessangers>& c) {
  c.Field("PassangerPick", &PickUpPessangers::PassangerPick)
      .Field("PassangerPickAnimation", &PickUpPessangers::PassangerPickAnimation)
      .Field("NextDestination", &PickUpPessangers::NextDestination)
      .Field("NextPickupLocation", &PickUpPessangers::NextPickupLocation)
      .Field("CollidingObject", &PickUpPessangers::CollidingObject)
      .Field("AnimDone", &PickUpPessangers::AnimDone)
      .Field("Anim2Done", &PickUpPessangers::Anim2Done)
      .Op("PlayPickupAnimation", &PickUpPessangers::PlayPickupAnimation)
      .Op("PlayDropAnimation", &PickUpPessangers::PlayDropAnimation);
}
KS_DEFINE_COMPONENT(PickUpPessangers)

void PickUpPessangers::OnEnable() {
  // The director shows stops again for later levels: each comes back waiting.
  AnimDone = false;
  Anim2Done = false;
}

// Parked is read from the bus in the trigger, Speed from the object tagged Player. A reading that
// cannot be had counts as moving, so the stop stays idle. Speed must be exactly 0; at 0.01 the bus
// is still moving.
bool PickUpPessangers::BusStandsStill(Object* busRoot) {
  const std::optional<bool> parked = link_.GetBool(link_.Find(busRoot, "Bus_Control"), "Parked");
  if (!parked.value_or(false)) return false;
  const std::optional<double> speed = link_.GetNumber(link_.Find(engine().FindWithTag("Player"), "Bus_Control"), "Speed");
  return speed && *speed == 0;
}

void PickUpPessangers::OnTriggerStay(Collider& other) {
  Object* base = other.gameObject();
  if (!base->CompareTag("BusBase")) return;
  Object* bus = base->root();
  if (!BusStandsStill(bus)) return;
  // Ahead of the done check, so it is repeated in each step the bus rests here, not just the
  // triggering one.
  if (Object* hud = engine().FindWithTag("Canvas")) hud->SetActive(false);
  // Once triggered the stop does nothing more until it is enabled again.
  if (PassangerPick ? AnimDone : Anim2Done) return;
  Component* control = link_.Find(engine().FindWithTag("Player"), "Bus_Control");

  if (PassangerPick) {
    if (Object* next = NextDestination.get()) {
      next->SetActive(true);
      link_.Set(link_.StaticComponent("NavigationDebuger", "Instance"), "Target", Value(ObjectValue{next}));
    } else {
      link_.Miss("next", Cat(object().Path(), ": a pick-up stop without NextDestination; no drop stop is shown"));
    }
    CollidingObject = bus;
    Invoke("PlayPickupAnimation", kAnimationDelay);
    link_.Set(control, "SystemPause", Value(true));
    AnimDone = true;
  } else {
    Object* next = NextPickupLocation.get();
    // Written for both outcomes: a drop without a further stop must clear a true left by an
    // earlier drop, or PassengerAnimationEnded would not ask for the level completion.
    link_.SetStatic("SceneHandler", "TwoTimesPassengersPick", Value(next != nullptr));
    if (next) next->SetActive(true);
    link_.Set(control, "SystemPause", Value(true));
    CollidingObject = bus;
    Invoke("PlayDropAnimation", kAnimationDelay);
    Anim2Done = true;
  }
}

void PickUpPessangers::PlayPickupAnimation() { PlaceAnimation(1); }
void PickUpPessangers::PlayDropAnimation() { PlaceAnimation(2); }

void PickUpPessangers::SwitchViewOff() {
  const std::optional<int> camNum = link_.GetStaticInt("SceneHandler", "CamNum");
  // Only the view switch is given up; PlaceAnimation still goes on to place the animation.
  if (!camNum) return;
  Engine& e = engine();
  Object* view = nullptr;
  switch (*camNum) {
    case 2: view = link_.Child(e.Find("FarCam"), 0, "first child of FarCam"); break;
    case 1: {
      Object* player = e.FindWithTag("Player");
      view = player ? player->Find("SecondCamera") : nullptr;
      if (!view) view = NameLink::FindBelow(player, "SecondCamera");
      if (!view) link_.Miss("cockpit", "no SecondCamera below the object tagged Player");
      break;
    }
    case 0: view = link_.Child(e.Find("ChaseCamera"), 0, "first child of ChaseCamera"); break;
    default: break;  // not a view: nothing is switched
  }
  if (view) view->SetActive(false);
}

void PickUpPessangers::PlaceAnimation(int fromEnd) {
  SwitchViewOff();

  Object* bus = CollidingObject.get();
  if (!bus) {
    link_.Miss("bus", "the bus that triggered the stop is gone; the animation is placed at the object tagged Player");
    bus = engine().FindWithTag("Player");
  }
  Object* anchor = bus;
  // The size check keeps the unsigned subtraction from wrapping. With 6 children, 1 picks child 5
  // and 2 picks child 4; with a single child, 2 falls back to the bus itself.
  if (bus && bus->childCount() >= std::size_t(fromEnd)) {
    anchor = bus->GetChild(bus->childCount() - std::size_t(fromEnd));
  } else if (bus) {
    link_.Miss(Cat("anchor", fromEnd), Cat(bus->Path(), " has no door anchor (child ", fromEnd, " from the end); the animation starts at the bus"));
  }

  if (PassangerPickAnimation && anchor) {
    engine().Instantiate(*PassangerPickAnimation, anchor->position(), anchor->rotation());
  } else {
    // Without an animation nothing would ever end the stop: the player would keep a dark
    // view and a paused bus. The trip moves on as if the animation had played.
    Log::Error(object().Path(), ": PickUpPessangers has no PassangerPickAnimation (or no bus); the trip moves on without it");
    // The same hand-back that DeleteAnim makes for a played animation; here the kind of stop, not
    // the animation's name, tells whether passengers were leaving.
    PassengerAnimationEnded(engine(), link_, /*passengersLeft=*/!PassangerPick);
  }

  // The stop disappears, and with it its trigger; a trigger placed without a stop object
  // around it goes itself.
  Object* stop = object().parent();
  (stop ? stop : gameObject())->SetActive(false);
}

}  // namespace ks
