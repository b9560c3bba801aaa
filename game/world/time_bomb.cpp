/*
 * Checks the date once, in Start, so a month that changes during play has no effect until the next
 * start.
 */
#include "game/world/time_bomb.h"

#include "engine/core/log.h"

namespace ks {

void TimeBomb::Start() {
  if (engine().device().LocalNow().month != 5) return;
  Object* parent = gameObject()->parent();
  // Reached only in May: in other months an object without a parent raises no error.
  if (!parent) throw MissingObject(Cat(gameObject()->Path(), " has no parent to remove"));
  engine().Destroy(parent);
}

void TimeBomb::Reflect(ClassBuilder<TimeBomb>&) {}
KS_DEFINE_COMPONENT(TimeBomb)

}  // namespace ks
