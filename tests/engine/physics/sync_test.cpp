// Taking moves into Bullet: the world visits only what it was told moved, so every way an
// object's pose can change (itself, a parent, a reparent, while inactive, between two queries)
// must still reach Bullet, and colliders that leave while listed as moved must be let go.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/physics/physics_fixture.h"

namespace ks::test {
namespace {

// Where a downward ray from 100 m up at (x, z) first hits, if it hits `o`.
struct Seen {
  bool hit = false;
  float top = 0;
};

class Sync : public PhysicsTest {
public:  // the cases below reach in
  using PhysicsTest::Body;
  using PhysicsTest::engine;
  using PhysicsTest::Step;

  Seen Look(const Vec3& at, const Object* o) {
    RaycastHit hit;
    if (!world->Raycast({at.x, 100, at.z}, {0, -1, 0}, 200, &hit, true) || hit.object != o) return {};
    return {true, 100 - hit.distance};
  }
  // A box of 2 m whose collider sits on `o`: its top face is 1 m (scaled) above its centre.
  void ExpectBoxAt(const Object* o) {
    const Seen s = Look(o->position(), o);
    ASSERT_TRUE(s.hit) << o->Path() << " not found at its place";
    EXPECT_NEAR(s.top, o->position().y + o->lossyScale().y, 1e-3f);
  }
};

// ---- static colliders -------------------------------------------------------------------------

// Rig > Mount > Block (a static box), all read and in the world before the change.
class StaticMoves : public Sync {
public:
  StaticMoves() {
    rig = engine.CreateObject("Rig");
    mount = engine.CreateObject("Mount", rig);
    block = Box("Block", {0, 5, 0}, {2, 2, 2}, false, mount);
    Step();
  }
  Object *rig, *mount, *block;
};

struct StaticCase {
  const char* name;
  std::function<void(StaticMoves&)> change;
};

class StaticMoveTable : public StaticMoves, public ::testing::WithParamInterface<StaticCase> {};

TEST_P(StaticMoveTable, RaysFindItAtOnceAndAfterTheStep) {
  GetParam().change(*this);
  ASSERT_GT(std::abs(block->position().x), 3.0f) << "the case must move it away";
  EXPECT_FALSE(Look({0, 0, 0}, block).hit) << "still at its old place";
  ExpectBoxAt(block);
  Step(2);
  ExpectBoxAt(block);
}

using S = StaticMoves;
INSTANTIATE_TEST_SUITE_P(
    Moves, StaticMoveTable,
    ::testing::Values(
        StaticCase{"Itself", [](S& t) { t.block->SetPosition({10, 5, 0}); }},
        StaticCase{"ItsParent", [](S& t) { t.mount->SetLocalPosition({10, 0, 0}); }},
        StaticCase{"ItsRootTwiceWithAQueryBetween",
                   [](S& t) {
                     t.rig->SetPosition({5, 0, 0});
                     t.ExpectBoxAt(t.block);
                     t.rig->SetPosition({10, 0, 0});
                   }},
        StaticCase{"ItsRootTwiceWithoutARead",
                   [](S& t) {
                     t.rig->SetPosition({5, 0, 0});
                     t.rig->SetPosition({10, 0, 0});
                   }},
        StaticCase{"ParentScaled",
                   [](S& t) {
                     t.mount->SetLocalPosition({10, 0, 0});
                     t.mount->SetLocalScale({1, 3, 1});
                   }},
        StaticCase{"ReparentedUnderAnObjectElsewhere",
                   [](S& t) {
                     Object* far = t.engine.CreateObject("Far");
                     far->SetPosition({10, 0, 0});
                     t.block->SetParent(far, false);
                   }},
        StaticCase{"WhileInactive",
                   [](S& t) {
                     t.mount->SetActive(false);
                     t.Step();
                     t.rig->SetPosition({10, 0, 0});
                     t.Step();
                     t.mount->SetActive(true);
                   }},
        StaticCase{"AfterASecondColliderOnItLeft",
                   [](S& t) {
                     auto* extra = t.block->AddComponent<SphereCollider>();
                     t.Step();
                     extra->SetEnabled(false);  // the box on the same object stays
                     t.Step();
                     t.rig->SetPosition({10, 0, 0});
                   }},
        StaticCase{"AfterARigidbodyAboveItWentAway",
                   [](S& t) {
                     Rigidbody* rb = t.Body(t.rig, /*kinematic=*/true);
                     t.Step();
                     rb->SetEnabled(false);  // static again
                     t.Step();
                     t.rig->SetPosition({10, 0, 0});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bodies -----------------------------------------------------------------------------------

// Bus (a dynamic body without gravity) with a box on a child part.
class BodyMoves : public Sync {
public:
  BodyMoves() {
    bus = engine.CreateObject("Bus");
    rb = Body(bus);
    part = Box("Part", {0, 0, 0}, {2, 2, 2}, false, bus);
    Step();
  }
  Object *bus, *part;
  Rigidbody* rb;
};

struct BodyCase {
  const char* name;
  std::function<void(BodyMoves&)> change;
};

class BodyMoveTable : public BodyMoves, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyMoveTable, RaysFindItsColliderAtOnceAndAfterTheStep) {
  GetParam().change(*this);
  ASSERT_GT(std::abs(part->position().x), 3.0f);
  EXPECT_FALSE(Look({0, 0, 0}, part).hit);
  ExpectBoxAt(part);
  Step(2);
  ExpectBoxAt(part);
}

using B = BodyMoves;
INSTANTIATE_TEST_SUITE_P(
    Moves, BodyMoveTable,
    ::testing::Values(
        BodyCase{"ObjectSetByCode", [](B& t) { t.bus->SetPosition({10, 0, 0}); }},
        BodyCase{"ObjectAndChildMovedTogether",
                 [](B& t) {
                   t.bus->SetPosition({6, 0, 0});
                   t.part->SetLocalPosition({4, 0, 0});
                 }},
        BodyCase{"ObjectMovedAndScaled",
                 [](B& t) {
                   t.bus->SetPosition({10, 0, 0});
                   t.bus->SetLocalScale({1, 2, 1});
                 }},
        BodyCase{"MovedAlongThenAnInnerObjectMoved",
                 [](B& t) {
                   Object* arm = t.engine.CreateObject("Arm", t.bus);
                   t.part->SetParent(arm, false);
                   for (int i = 0; i < 3; ++i) {  // the body moving as a whole for a while
                     t.bus->SetPosition({float(i), 0, 0});
                     t.Step();
                   }
                   t.bus->SetPosition({6, 0, 0});
                   arm->SetLocalPosition({4, 0, 0});
                 }},
        BodyCase{"MovedToAnotherPartOfTheSameBody",
                 [](B& t) {
                   Object* arm = t.engine.CreateObject("Arm", t.bus);
                   arm->SetLocalPosition({10, 0, 0});
                   t.Step();
                   t.part->SetParent(arm, false);
                 }},
        BodyCase{"ChildMovedWhileAsleep",
                 [](B& t) {
                   t.rb->Sleep();
                   t.Step(3);
                   t.part->SetLocalPosition({10, 0, 0});
                 }},
        BodyCase{"KinematicAtRestForAWhileThenMoved",
                 [](B& t) {
                   t.rb->SetIsKinematic(true);
                   t.Step(100);
                   t.bus->SetPosition({10, 0, 0});
                 }},
        BodyCase{"ParentOfTheBodyMoved",
                 [](B& t) {
                   Object* depot = t.engine.CreateObject("Depot");
                   t.bus->SetParent(depot);
                   t.Step();
                   depot->SetPosition({10, 0, 0});
                 }},
        BodyCase{"TeleportedAndQueriedTwiceInOneStep",
                 [](B& t) {
                   t.rb->Teleport({5, 0, 0}, Quat(1, 0, 0, 0));
                   t.ExpectBoxAt(t.part);
                   t.rb->Teleport({10, 0, 0}, Quat(1, 0, 0, 0));
                 }},
        BodyCase{"BodyDisabledThenMoved",
                 [](B& t) {
                   t.rb->SetEnabled(false);  // the part turns static
                   t.Step();
                   t.bus->SetPosition({10, 0, 0});
                 }},
        BodyCase{"MovedWhileDisabledThenEnabled",
                 [](B& t) {
                   t.rb->SetEnabled(false);
                   t.Step();
                   t.bus->SetPosition({10, 0, 0});
                   t.Step();
                   t.rb->SetEnabled(true);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyMoves, TeleportIsReadBackInTheSameStep) {
  const Quat turn = EulerToQuat({0, 90, 0});
  part->SetLocalPosition({0, 0, 2});
  Step();
  rb->Teleport({20, 1, 0}, turn);
  EXPECT_EQ(bus->position(), Vec3(20, 1, 0));
  EXPECT_LT(glm::distance(part->position(), Vec3(22, 1, 0)), 1e-4f) << "the child follows at once";
  EXPECT_LT(glm::distance(rb->worldCenterOfMass(), Vec3(20, 1, 0)), 1e-4f);
  ExpectBoxAt(part);
  Step();
  EXPECT_LT(glm::distance(part->position(), Vec3(22, 1, 0)), 1e-4f);
}

// ---- colliders that leave while listed as moved -----------------------------------------------

// A body whose part sits in a static trigger zone; a callback of that pair disables another
// static collider that was moved in the same frame, before the world got to it.
class LeaveWhileListed : public Sync {
protected:
  LeaveWhileListed() {
    zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    zoneLog = AddProbe(zone);
    bus = engine.CreateObject("Bus");
    Body(bus);
    part = Box("Part", {0, 0, 0}, {1, 1, 1}, false, bus);
    sign = Box("Sign", {50, 0, 0}, {2, 2, 2});
    Step(2);
  }
  Object *zone, *bus, *part, *sign;
  CallLog* zoneLog;
};

TEST_F(LeaveWhileListed, DisabledByACallbackOfABodysChange) {
  ASSERT_EQ(zoneLog->Count("TriggerEnter"), 1);
  zoneLog->then = [&](const Call& c) {
    if (c.kind == "TriggerExit") sign->GetComponent<Collider>()->SetEnabled(false);
  };
  sign->SetPosition({60, 0, 0});
  part->SetParent(nullptr);  // leaves the bus: taken in (and its exit sent) during the sync
  part->SetPosition({-50, 0, 0});
  Step();
  EXPECT_EQ(zoneLog->Count("TriggerExit"), 1);
  EXPECT_FALSE(Look({60, 0, 0}, sign).hit);
  zoneLog->then = nullptr;
  sign->GetComponent<Collider>()->SetEnabled(true);
  ExpectBoxAt(sign);
}

TEST_F(LeaveWhileListed, DisabledByACallbackOfAnotherStaticsChange) {
  // The zone goes to another body: it leaves as a static collider, and its exit with the bus
  // comes while the world is taking in the moved static colliders, the sign among them.
  Object* truck = engine.CreateObject("Truck");
  truck->SetPosition({-30, 0, 0});
  Body(truck, /*kinematic=*/true);
  Step();
  zoneLog->then = [&](const Call& c) {
    if (c.kind == "TriggerExit") sign->GetComponent<Collider>()->SetEnabled(false);
  };
  zone->SetParent(truck);
  sign->SetPosition({60, 0, 0});
  Step();
  EXPECT_GE(zoneLog->Count("TriggerExit"), 1);
  EXPECT_FALSE(Look({60, 0, 0}, sign).hit);
  zoneLog->then = nullptr;
  sign->GetComponent<Collider>()->SetEnabled(true);
  ExpectBoxAt(sign);
}

}  // namespace
}  // namespace ks::test
