// NPCmove: a pedestrian or vehicle that walks a loop of waypoints on the navigation mesh with
// its NavMeshAgent, heading for the next waypoint each time it has arrived.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace ks {

class NavMeshAgent;

class NPCmove : public Component {
  KS_COMPONENT(NPCmove, Component)

public:
  Ref<NavMeshAgent> Agent;
  std::vector<Ref<Object>> Positions;  // the waypoints, in order
  int i = 0;                           // index of the next waypoint

  void Start() override;
  void Update() override;
};

}  // namespace ks
