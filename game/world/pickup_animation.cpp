#include "game/world/pickup_animation.h"

#include <optional>

#include "engine/core/log.h"

namespace ks {

namespace {

Component* PlayerBus(Engine& engine, NameLink& link, bool quiet = false) {
  return link.Find(engine.FindWithTag("Player"), "Bus_Control", quiet);
}

}  // namespace

void PassengerAnimationEnded(Engine& engine, NameLink& link, bool passengersLeft) {
  link.SetStatic("GeneralGameHandler", "ReEnableBus", Value(true));
  if (!passengersLeft) {
    link.CallOn(engine.Find("SceneHandler"), "GeneralGameHandler", "ShowDropNotification");
    return;
  }
  // With a further pick-up its stop is already on the map; the level goes on. A static that
  // cannot be read (logged) makes this drop the last.
  const std::optional<bool> another = link.GetStaticBool("SceneHandler", "TwoTimesPassengersPick");
  if (!another.value_or(false)) link.SetStatic("GeneralGameHandler", "ShowLevelComplete", Value(true));
}

// ---- PickUpAnimationScript ------------------------------------------------------------------

void PickUpAnimationScript::Reflect(ClassBuilder<PickUpAnimationScript>& c) {
  c.Op("DeleteAnim", &PickUpAnimationScript::DeleteAnim);
}
KS_DEFINE_COMPONENT(PickUpAnimationScript)

void PickUpAnimationScript::Start() { link_.Set(PlayerBus(engine(), link_), "controls", Value(false)); }

void PickUpAnimationScript::OnDestroy() {
  // At a scene switch the bus may be gone before this object: nothing to give back then.
  Component* bus = PlayerBus(engine(), link_, /*quiet=*/true);
  if (!bus) return;
  // The controls come back as the engine key left them: live only with the engine running,
  // and not at all once the level completion has frozen the bus (the completion runs in the
  // same frame as the hand-back that removes this animation, before the removal).
  const Object* directorObject = engine().Find("SceneHandler");
  const Component* director = directorObject ? directorObject->GetComponent("SceneHandler") : nullptr;
  const bool frozen = director && link_.GetBool(director, "LevelCompleteShown").value_or(false);
  if (!frozen) link_.Set(bus, "controls", Value(link_.GetBool(bus, "EngineControl").value_or(true)));
  link_.Set(bus, "reversePressed", Value(false));
}

void PickUpAnimationScript::DeleteAnim() {
  const bool left = gameObject()->root()->name().find(kLeavingMark) != std::string::npos;
  PassengerAnimationEnded(engine(), link_, left);
}

// ---- OnPickupComplete -----------------------------------------------------------------------

void OnPickupComplete::Reflect(ClassBuilder<OnPickupComplete>& c) {
  c.Op("ReturnToLastPostion", &OnPickupComplete::ReturnToLastPostion);
}
KS_DEFINE_COMPONENT(OnPickupComplete)

void OnPickupComplete::ReturnToLastPostion() { link_.SetStatic("GeneralGameHandler", "ReEnableBus", Value(true)); }

}  // namespace ks
