// Fixture scenes for the world behaviours, on the shared world-scene fixture: an engine with
// physics, the shared stand-ins for the level director and the bus controller (the real ones
// live in other subsystems and are reached by name, so these only need the same class, field,
// static and operation names), and helpers that build the bus, zones and trigger boxes with
// real bodies and colliders.
#pragma once
#include "tests/game/support/world_scene_test.h"

namespace ks::worldtest {

using fake::Bus_Control;
using fake::SceneHandler;

class WorldTest : public test::WorldSceneTest {
protected:
  WorldTest() : WorldSceneTest("world") {}
};

}  // namespace ks::worldtest
