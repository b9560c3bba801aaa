// The parking zones of a level: TriggerCheck, the zone at a level's final position that
// completes the level once the bus is parked inside it (and, in stage 0, feeds the parking
// lesson), and PracticeTrigger, the one-time practice zone of the driving lesson.
// Both talk to the level director by name (by_name.h): its flags InstructionPark1..3, its
// static CurrentStage and its LevelComplete; and read Bus_Control.Parked on the bus.
#pragma once
#include "engine/core/engine.h"

namespace ks {

class TriggerCheck : public Component {
  KS_COMPONENT(TriggerCheck, Component)

public:
  Ref<Component> handler;  // the SceneHandler on the object named "SceneHandler"
  bool done = false;       // the level has been completed from this zone

  void Start() override;
  void OnTriggerStay(Collider& other) override;
};

class PracticeTrigger : public Component {
  KS_COMPONENT(PracticeTrigger, Component)

public:
  void OnTriggerStay(Collider& other) override;
};

}  // namespace ks
