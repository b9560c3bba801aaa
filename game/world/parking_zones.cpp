/*
 * Reports the bus's progress to the level director from trigger callbacks that repeat while a
 * collider stays inside. TriggerCheck looks the director up at start and keeps it, while
 * PracticeTrigger looks it up when it fires. Against repeats, TriggerCheck relies on done and
 * PracticeTrigger on the pending destruction of its root.
 */
#include "game/world/parking_zones.h"

#include "engine/physics/collider.h"
#include "game/world/by_name.h"

namespace ks {

void TriggerCheck::Start() { handler = &by_name::Director(engine()); }

void TriggerCheck::OnTriggerStay(Collider& other) {
  Object* bus = other.gameObject()->root();
  if (!bus->CompareTag("Player")) return;
  const bool lesson = by_name::StaticInt("SceneHandler", "CurrentStage") == 0;
  // Comes before the done check, so in stage 0 the flag is set again in each step the bus stays,
  // parked or not.
  if (lesson) by_name::Set(*handler, "InstructionPark2", true);
  if (done || !by_name::GetBool(by_name::Need(bus, "Bus_Control"), "Parked")) return;
  if (lesson) by_name::Set(*handler, "InstructionPark3", true);
  // Set before the call: whatever LevelComplete does, this zone never completes twice.
  done = true;
  by_name::Call(*handler, "LevelComplete");
}

void TriggerCheck::Reflect(ClassBuilder<TriggerCheck>& c) {
  c.Field("handler", &TriggerCheck::handler).Field("done", &TriggerCheck::done);
}
KS_DEFINE_COMPONENT(TriggerCheck)

void PracticeTrigger::OnTriggerStay(Collider&) {
  Object* zone = gameObject()->root();
  if (zone->destroyPending()) return;  // several colliders may stay in the step it goes
  by_name::Set(by_name::Director(engine()), "InstructionPark1", true);
  engine().Destroy(zone);
}

void PracticeTrigger::Reflect(ClassBuilder<PracticeTrigger>&) {}
KS_DEFINE_COMPONENT(PracticeTrigger)

}  // namespace ks
