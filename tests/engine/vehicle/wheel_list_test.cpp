// The controller keeps its wheel list and its chassis inertia floor between steps instead of
// working them out every step. These tests change what they depend on at run time, the ways the
// game does (wheels switched off and on, moved, added and destroyed; the body collider off while
// the body's settings change) and check that the very next step has them right.
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/bullet_access.h"
#include "tests/engine/vehicle/vehicle_fixture.h"

namespace ks::test {
namespace {

class WheelList : public VehicleTest {
public:
  // For the tables of changes below.
  using VehicleTest::bus;
  using VehicleTest::engine;
  using VehicleTest::rb;
  using VehicleTest::Step;
  Object* wheels = nullptr;
  Object* front = nullptr;  // WheelFL

  // Puts `o` back under `parent` where it was built (the bus settled while it was away).
  static void PutBack(Object* o, Object* parent, const Vec3& local) {
    o->SetParent(parent, false);
    o->SetLocalPosition(local);
    o->SetLocalRotation(Quat(1, 0, 0, 0));
  }

protected:
  void SetUp() override {
    Ground();
    MakeBus();
    wheels = bus->Find("WheelColliders");
    front = bus->Find("WheelColliders/WheelFL");
  }

  // The vehicle has exactly `count` wheels, each live and on the bus, and Bullet has as many.
  void ExpectWheels(VehicleController* c, const Object* on, std::size_t count, const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(c->wheelCount(), count);
    ASSERT_NE(c->raycastVehicle(), nullptr);
    EXPECT_EQ(std::size_t(c->raycastVehicle()->getNumWheels()), count);
    for (std::size_t i = 0; i < count; ++i) {
      const VehicleWheel* w = c->wheel(i);
      ASSERT_NE(w, nullptr) << "wheel " << i;
      EXPECT_TRUE(w->isActiveAndEnabled()) << w->gameObject()->Path();
      EXPECT_TRUE(w->object().IsChildOf(on)) << w->gameObject()->Path();
    }
  }
};

// Destroys the object at `path` and runs the frame at whose end it goes.
void DestroyNow(WheelList& t, const char* path) {
  t.engine.Destroy(t.engine.Find(path));
  t.Step();
}

struct ListCase {
  const char* name;
  std::function<void(WheelList&)> change;
  std::size_t after;  // wheels in the vehicle the step after the change
  std::function<void(WheelList&)> undo;
};

class WheelListChange : public WheelList, public ::testing::WithParamInterface<ListCase> {};

TEST_P(WheelListChange, TheNextStepHasTheWheelsAsTheyAreAndUndoingItPutsThemBack) {
  const ListCase& c = GetParam();
  ExpectWheels(vc, bus, 4, "settled");
  const int builds = vc->builds();
  c.change(*this);
  Step();
  ExpectWheels(vc, bus, c.after, "after the change");
  EXPECT_EQ(vc->builds(), builds + 1);
  Step(20);
  EXPECT_EQ(vc->builds(), builds + 1) << "built once for the change, not again while nothing changes";
  c.undo(*this);
  Step();
  ExpectWheels(vc, bus, 4, "after undoing it");
  EXPECT_EQ(vc->builds(), builds + 2);
  Step(100);
  EXPECT_EQ(vc->groundedWheels, 4);
  EXPECT_NEAR(bus->position().y, 0.0f, 0.03f) << "back on its four wheels";
}

Object* Platform(WheelList& t) {
  Object* p = t.engine.Find("Elsewhere");
  return p ? p : t.engine.CreateObject("Elsewhere");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WheelListChange,
    ::testing::Values(
        ListCase{"WheelDisabled", [](WheelList& t) { t.front->GetComponent<VehicleWheel>()->SetEnabled(false); }, 3,
                 [](WheelList& t) { t.front->GetComponent<VehicleWheel>()->SetEnabled(true); }},
        ListCase{"WheelObjectDeactivated", [](WheelList& t) { t.front->SetActive(false); }, 3,
                 [](WheelList& t) { t.front->SetActive(true); }},
        ListCase{"WheelsParentDeactivated", [](WheelList& t) { t.wheels->SetActive(false); }, 0,
                 [](WheelList& t) { t.wheels->SetActive(true); }},
        // Moved while it stays live: no enable or disable callback comes with these.
        ListCase{"WheelMovedOffTheBus", [](WheelList& t) { t.front->SetParent(Platform(t)); }, 3,
                 [](WheelList& t) { WheelList::PutBack(t.front, t.wheels, {-1.05f, 0.36f, 3}); }},
        ListCase{"WheelMovedToTheSceneRoot", [](WheelList& t) { t.front->SetParent(nullptr); }, 3,
                 [](WheelList& t) { WheelList::PutBack(t.front, t.wheels, {-1.05f, 0.36f, 3}); }},
        ListCase{"WheelsParentMovedOffTheBus", [](WheelList& t) { t.wheels->SetParent(Platform(t)); }, 0,
                 [](WheelList& t) { WheelList::PutBack(t.wheels, t.bus, {0, 0, 0}); }},
        ListCase{"WheelMovedInFromOutsideAndRemovedAgain",
                 [](WheelList& t) {
                   Object* spare = t.engine.CreateObject("Spare");
                   spare->AddComponent<VehicleWheel>()->radius = 0.5f;
                   t.Step();  // live, and under no vehicle, for a step
                   spare->SetParent(t.wheels, false);
                   spare->SetLocalPosition({0, 0.36f, 0});
                 },
                 5, [](WheelList& t) { DestroyNow(t, "PlayerBus/WheelColliders/Spare"); }},
        ListCase{"WheelAddedAndDestroyed",
                 [](WheelList& t) {
                   Object* extra = t.engine.CreateObject("WheelMid", t.wheels);
                   extra->SetLocalPosition({-1.05f, 0.36f, 0});
                   extra->AddComponent<VehicleWheel>()->radius = 0.5f;
                 },
                 5, [](WheelList& t) { DestroyNow(t, "PlayerBus/WheelColliders/WheelMid"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A destroyed wheel goes at the end of its frame; the vehicle never reads it again.
TEST_F(WheelList, ADestroyedWheelIsDroppedAtTheNextStepAndNeverRead) {
  in->forward = 1;
  Step(50);
  engine.Destroy(front);
  Step();  // destroyed at this frame's end, after the controller's step and late update
  EXPECT_EQ(vc->wheel(0), nullptr) << "read as gone, not as a dangling wheel";
  Step();
  ExpectWheels(vc, bus, 3, "the step after");
  Step(50);
  ExpectWheels(vc, bus, 3, "later");
}

// Taking the bus itself elsewhere (onto a lift, a ferry) leaves its wheels as they are.
TEST_F(WheelList, TheBusMovedUnderAnotherParentKeepsItsVehicle) {
  const int builds = vc->builds();
  bus->SetParent(Platform(*this));
  Step(10);
  ExpectWheels(vc, bus, 4, "on the platform");
  EXPECT_EQ(vc->builds(), builds);
}

TEST_F(WheelList, AWheelMovedFromOneBusToAnotherCountsForBothAtTheNextStep) {
  Object* busA = bus;
  VehicleController* a = vc;
  MakeBus({10, 0, 0});
  Object* busB = bus;
  VehicleController* b = vc;
  const int buildsA = a->builds(), buildsB = b->builds();
  front->SetParent(busB->Find("WheelColliders"));
  Step();
  ExpectWheels(a, busA, 3, "the bus it left");
  ExpectWheels(b, busB, 5, "the bus it joined");
  busB->Find("WheelColliders/WheelFL")->GetComponent<VehicleWheel>()->SetEnabled(false);
  Step();
  ExpectWheels(b, busB, 4, "B's own wheel switched off");
  EXPECT_EQ(a->builds(), buildsA + 1) << "B's changes leave A alone";
  EXPECT_EQ(b->builds(), buildsB + 2);
}

// Moves a wheel off the bus in its fixed update, which runs after the wheels' own check and
// before the controller.
class WheelThief : public Component {
  KS_COMPONENT(WheelThief, Component)

public:
  Object* take = nullptr;
  void FixedUpdate() override {
    if (take) take->SetParent(nullptr);
    take = nullptr;
  }
};
void WheelThief::Reflect(ClassBuilder<WheelThief>& c) { c.Order(99); }
KS_DEFINE_COMPONENT(WheelThief)

TEST_F(WheelList, AWheelMovedAwayWithinTheStepIsLeftOutOfThatStep) {
  auto* thief = engine.CreateObject("Thief")->AddComponent<WheelThief>();
  Step();
  thief->take = front;
  Step();
  ExpectWheels(vc, bus, 3, "the step it was taken in");
}

// ---- the inertia floor ---------------------------------------------------------------------------

// The floor for the bus's wheel layout: mounts 2.1 m by `length` m, wheels 1 m high.
Vec3 Floor(float mass, float length = 6) {
  const float w = 2.1f, h = 1;
  return Vec3(h * h + length * length, w * w + length * length, w * w + h * h) * (mass / 12);
}

Vec3 Inertia(const Rigidbody& rb) {
  const btVector3 inv = rb.body()->getInvInertiaDiagLocal();
  return Vec3(1 / inv.x(), 1 / inv.y(), 1 / inv.z());
}

struct FloorCase {
  const char* name;
  std::function<void(WheelList&)> change;  // made while the body collider is off
  float mass;
  float length;     // of the wheel layout afterwards
  bool sameBody;    // its colliders give it the inertia it had once the body collider is back
};

class InertiaFloor : public WheelList, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(InertiaFloor, HoldsThroughChangesToTheBodyAndFollowsTheWheels) {
  const FloorCase& c = GetParam();
  const Vec3 own = Inertia(*rb);
  Object* collider = bus->Find("Collider");
  collider->SetActive(false);
  Step();
  const Vec3 before = Inertia(*rb);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(before[k], Floor(13500)[k], 200) << "axis " << k;
  c.change(*this);
  Step(2);  // a collider added joins the body in the physics step, after the controller's
  const Vec3 after = Inertia(*rb), want = Floor(c.mass, c.length);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(after[k], want[k], want[k] * 0.01f) << "axis " << k;
  Step(100);
  EXPECT_LT(Tilt(), 2.0f) << "stands on its wheels";
  collider->SetActive(true);
  Step();
  if (c.sameBody) {
    const Vec3 back = Inertia(*rb);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], own[k], own[k] * 1e-4f) << "its own inertia again, axis " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InertiaFloor,
    ::testing::Values(
        FloorCase{"MassDoubled", [](WheelList& t) { t.rb->SetMass(27000); }, 27000, 6, false},
        // Each of these has the physics module give the body its mass properties afresh.
        FloorCase{"DragSet", [](WheelList& t) { t.rb->SetDrag(0.1f); }, 13500, 6, true},
        FloorCase{"CentreOfMassMoved", [](WheelList& t) { t.rb->SetCenterOfMass({0, 1.2f, 0.3f}); }, 13500, 6, true},
        FloorCase{"SmallColliderAdded",
                  [](WheelList& t) {
                    Object* roof = t.engine.CreateObject("RoofBox", t.bus);
                    roof->SetLocalPosition({0, 3, 0});
                    roof->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 1});
                  },
                  13500, 6, false},
        FloorCase{"FrontWheelsMovedForward",
                  [](WheelList& t) {
                    for (const char* n : {"WheelFL", "WheelFR"}) {
                      Object* w = t.wheels->Find(n);
                      w->SetLocalPosition(w->localPosition() + Vec3(0, 0, 1));
                    }
                  },
                  13500, 7, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ks::test
