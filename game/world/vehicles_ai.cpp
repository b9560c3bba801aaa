/*
 * Enter and exit events pass the same filter and keep a list of blocking colliders; whether that
 * list is empty decides if the tween runs.
 */
#include "game/world/vehicles_ai.h"

#include <algorithm>

#include "engine/anim/path_tween.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"

namespace ks {

bool VehiclesAI::Blocks(Collider& other) {
  return other.gameObject()->root()->CompareTag("Player") || other.CompareTag("CarBack");
}

void VehiclesAI::OnTriggerEnter(Collider& other) {
  if (!Blocks(other)) return;
  // A repeated enter adds no second entry, so one exit is enough to clear a collider.
  if (std::find(blockers_.begin(), blockers_.end(), &other) == blockers_.end()) blockers_.emplace_back(&other);
  SetMoving(false);
}

void VehiclesAI::OnTriggerExit(Collider& other) {
  if (!Blocks(other)) return;
  // Destroyed blockers read null; the physics world sends their exits before they go.
  std::erase_if(blockers_, [&](const Ref<Collider>& c) { return !c || c == &other; });
  // With two bus colliders inside, the first exit leaves one entry and the tween stays off.
  if (blockers_.empty()) SetMoving(true);
}

std::size_t VehiclesAI::blockerCount() const {
  // Destroyed colliders stay listed as null until a later blocking exit, so they are skipped here.
  return std::size_t(std::count_if(blockers_.begin(), blockers_.end(), [](const Ref<Collider>& c) { return bool(c); }));
}

void VehiclesAI::SetMoving(bool moving) {
  PathTween* tween = GetComponent<PathTween>();
  if (!tween) throw MissingObject(Cat(gameObject()->Path(), " has no PathTween to halt"));
  tween->SetEnabled(moving);
}

void VehiclesAI::Reflect(ClassBuilder<VehiclesAI>&) {}
KS_DEFINE_COMPONENT(VehiclesAI)

}  // namespace ks
