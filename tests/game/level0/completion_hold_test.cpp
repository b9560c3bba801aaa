// The completion freeze on the real bus: whatever the bus was doing when the level completed,
// it stays where it stopped while the rating and the completion panel show.
#include <glm/glm.hpp>

#include "engine/physics/rigidbody.h"
#include "game/level/scene_handler.h"
#include "game/vehicle/bus_control.h"
#include "tests/game/level0/level0_fixture.h"

namespace ks::level0 {
namespace {

class CompletionHold : public Level0Test {};

TEST_F(CompletionHold, ABusStillRollingWhenTheLevelCompletesStopsAndStays) {
  Play(1, 0);
  Object* bus = engine().Find("PlayerBus");
  ASSERT_TRUE(bus);
  auto* body = bus->GetComponent<Rigidbody>();
  auto* control = bus->GetComponent<Bus_Control>();
  ASSERT_TRUE(body && control);
  // Rolling at 4 m/s along the road, no pedal held.
  body->SetVelocity(bus->forward() * 4.0f);
  RunSeconds(0.1);
  engine().FindObjectOfType<SceneHandler>()->LevelComplete();
  const Vec3 frozenAt = bus->position();
  RunSeconds(2.5);  // before the completion panel
  // Along the ground: the suspension keeps a small vertical jitter in the body's velocity.
  const Vec3 v = body->velocity();
  EXPECT_LT(glm::length(Vec2(v.x, v.z)), 0.05f);
  EXPECT_LT(glm::length(bus->position() - frozenAt), 4.0f) << "braked to a stop, not coasting on";
  const Vec3 stoppedAt = bus->position();
  RunSeconds(0.4);
  EXPECT_LT(glm::length(bus->position() - stoppedAt), 0.01f);
  EXPECT_FALSE(control->controls);
}

}  // namespace
}  // namespace ks::level0
