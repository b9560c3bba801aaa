#include "game/world/npc_move.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"

namespace ks {

namespace {
const Object& Waypoint(const std::vector<Ref<Object>>& list, int index) {
  if (index < 0 || std::size_t(index) >= list.size())
    throw MissingObject(Cat("waypoint ", index, " of ", list.size()));
  return *list[std::size_t(index)];
}
}  // namespace

// `i` is not advanced here, so the first waypoint is targeted twice: now and on arrival.
void NPCmove::Start() { Agent->SetDestination(Waypoint(Positions, i).position()); }

void NPCmove::Update() {
  const float left = Agent->remainingDistance();
  if (!std::isfinite(left) || Agent->pathStatus() != NavMeshPathStatus::PathComplete || left != 0) return;
  // An index the scene set out of range starts the loop again rather than reading past it.
  if (i < 0 || std::size_t(i) >= Positions.size()) i = 0;
  Agent->SetDestination(Waypoint(Positions, i).position());
  ++i;
}

void NPCmove::Reflect(ClassBuilder<NPCmove>& c) {
  c.Field("Agent", &NPCmove::Agent).Field("Positions", &NPCmove::Positions).Field("i", &NPCmove::i);
}
KS_DEFINE_COMPONENT(NPCmove)

}  // namespace ks
