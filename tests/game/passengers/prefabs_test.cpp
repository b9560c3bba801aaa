// The prefabs of the stops, the passenger and emergency animations and the cash panel, as the
// level reads them: each loads with every material, clip and sprite it names, and keeps the
// rules the game code relies on beyond what the trip and recovery tests play through.
#include "engine/anim/animator.h"
#include "engine/render/components/camera_component.h"
#include "engine/render/components/mesh_renderer.h"
#include "engine/render/components/particle_system.h"
#include "game/world/pickup_animation.h"
#include "tests/game/passengers/passenger_fixture.h"

namespace ks::passtest {
namespace {

class Prefabs : public PassengerLevel {
protected:
  void Walk(const Object& o, const std::function<void(const Object&)>& fn) {
    fn(o);
    for (std::size_t i = 0; i < o.childCount(); ++i) Walk(*o.GetChild(i), fn);
  }
};

TEST_F(Prefabs, EveryOneLoads) {
  for (const char* name : {"BusStop", "BusStopDrop", "BusStopShelter", "PassengerBoarding", "PassengerBusStationOut",
                           "FuelAnim", "HealthAnim", "PayCanvas", "DamagedCanvas"})
    EXPECT_TRUE(Load(name)) << name;
}

// The passenger animations: the end handler is the clip's last event, so nothing of the clip
// is lost when the coordinator removes the object; the name alone tells leaving from boarding;
// their camera is not the main camera (the camera shake follows that one).
TEST_F(Prefabs, PassengerAnimationsEndOnTheirHandlerAndCarryTheirOwnView) {
  for (const auto& [name, leaving] : {std::pair{"PassengerBoarding", false}, std::pair{"PassengerBusStationOut", true}}) {
    std::shared_ptr<Prefab> p = Load(name);
    ASSERT_TRUE(p);
    const Object& root = p->root();
    EXPECT_EQ(root.tag(), "Animation") << name;
    EXPECT_EQ(root.name().find(PickUpAnimationScript::kLeavingMark) != std::string::npos, leaving) << name;
    auto* animator = root.GetComponent<Animator>();
    ASSERT_TRUE(animator && animator->clip) << name;
    ASSERT_NE(root.GetComponent<PickUpAnimationScript>(), nullptr) << name;
    const AnimationClip& clip = *animator->clip;
    ASSERT_FALSE(clip.events.empty()) << name;
    EXPECT_EQ(clip.events.back().operation, "DeleteAnim") << name;
    EXPECT_FALSE(clip.loop) << name;
    int cameras = 0;
    Walk(root, [&](const Object& o) {
      if (o.GetComponent<CameraComponent>()) {
        ++cameras;
        EXPECT_NE(o.tag(), "MainCamera") << name;
      }
    });
    EXPECT_EQ(cameras, 1) << name;
  }
}

// The emergency cut-ins sit far below the city: only their own inset camera may draw their
// set, and it must draw nothing else (the city around the bus would show through the inset).
TEST_F(Prefabs, EmergencyAnimationsDrawTheirSetInTheirInsetOnly) {
  for (const auto& [name, event] : {std::pair{"FuelAnim", "FuelRefilled"}, std::pair{"HealthAnim", "HealthFilled"}}) {
    std::shared_ptr<Prefab> p = Load(name);
    ASSERT_TRUE(p);
    const Object& root = p->root();
    EXPECT_EQ(root.tag(), "Repairing") << name << ": the bus must raise no breakdown panel meanwhile";
    auto* animator = root.GetComponent<Animator>();
    ASSERT_TRUE(animator && animator->clip) << name;
    int fills = 0;
    for (const AnimEvent& e : animator->clip->events) fills += e.operation == event;
    EXPECT_EQ(fills, 1) << name << " fires " << event << " once";

    const Object* set = root.Find("Set");
    ASSERT_NE(set, nullptr);
    int layer = -1;
    const CameraComponent* inset = nullptr;
    Walk(*set, [&](const Object& o) {
      if (auto* r = o.GetComponent<RenderComponent>()) {
        if (layer < 0) layer = r->layer;
        EXPECT_EQ(r->layer, layer) << name << ": " << o.name();
      }
      if (auto* c = o.GetComponent<CameraComponent>()) inset = c;
    });
    ASSERT_NE(inset, nullptr) << name;
    EXPECT_GT(layer, 0) << name << ": the set shares no layer with the city";
    EXPECT_EQ(inset->cullingMask, 1 << layer) << name;
    EXPECT_FALSE(inset->fog) << name;
    EXPECT_LT(set->localPosition().y, -100) << name << ": out of sight of the game's cameras";
  }
}

}  // namespace
}  // namespace ks::passtest
