// Fixture worlds for the fuel stations, workshops, their animations, the zone outlines and
// the corner map, on the shared world-scene fixture: an engine with physics, the notice layer
// "PopUpNotification" as the level builds it (children by index, "cash" under notice 12,
// "XpGot" by name), the shared stand-ins for the level director, the coordinator and the bus
// controller (the real ones live in other subsystems and are reached by name, so these carry
// only the same class, field, static and operation names), and a preference store on a
// temporary file.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/game/support/director_fakes.h"
#include "tests/game/support/service_fakes.h"
#include "tests/game/support/vehicle_fakes.h"
#include "tests/game/support/world_scene_test.h"

namespace ks::stationtest {

using fake::Bus_Control;
using fake::GeneralGameHandler;
using fake::SceneHandler;

// Stands in for a refuel or repair animation created from a template.
class AnimProbe : public Component {
  KS_COMPONENT(AnimProbe, Component)
};

class StationTest : public test::WorldSceneTest {
protected:
  StationTest();

  float Now() { return engine.time().time(); }

  // "SceneHandler" with the director and coordinator stand-ins.
  SceneHandler* MakeDirector();
  GeneralGameHandler* Coordinator();
  // "PopUpNotification": children 0 to 12, each inactive with a text below it (notice 12's
  // in its child "cash"), then "XpGot".
  Object* MakeNotices();
  Object* Notice(int index) const;
  Object* XpGot() const;
  // The text of the first text on or below a notice.
  static std::string TextBelow(Object* o);

  // The player's bus (WorldSceneTest::Bus), parked, half a tank of 100, health 100.
  Bus_Control* MakeBus(const Vec3& position);
  // Something that is not the bus: a kinematic car with an untagged box.
  Object* MakeCar(const Vec3& position);

  // A site like the generator's: the site root, its service object `service` and that
  // object's 4 x 4 x 14 m "Trigger" zone, centred at `at`.
  Object* MakeZone(const std::string& service, const Vec3& at);
  // An animation template: a root `name` whose child "Anim" carries an AnimProbe.
  static std::shared_ptr<Prefab> Template(const std::string& name);
  // The live animations made from templates.
  std::size_t Animations() const { return engine.FindObjectsOfType<AnimProbe>().size(); }

private:
  Object* notices_ = nullptr;
};

}  // namespace ks::stationtest
