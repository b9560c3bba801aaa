// Contact bookkeeping with real Bullet bodies: which pairs report, enter/stay/exit counts,
// child-collider identity in compound bodies, exits when colliders leave the world, sleeping
// bodies, and callbacks that change the world while events are being delivered.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/physics/physics_fixture.h"

namespace ks::test {
namespace {

using Contacts = PhysicsTest;

// ---- a body moving through a zone ------------------------------------------------------------

enum class Mover { Dynamic, Kinematic, Static };

struct ZoneCase {
  const char* name;
  Mover mover;
  // Whether this kind of mover is expected to cause events on either side.
  bool reports;
};

// Runs one passage for each kind of mover.
class ZonePassage : public PhysicsTest, public ::testing::WithParamInterface<ZoneCase> {};

// All three movers cover the same way, 0.1 m a step from x = -6 to about 6, so only the kind of
// mover can make the difference. Both the zone and the mover must hear the same sequence, or
// nothing at all.
TEST_P(ZonePassage, EnterOnceStayEveryStepExitOnce) {
  const ZoneCase& tc = GetParam();
  Object* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, /*trigger=*/true);
  CallLog* zoneProbe = AddProbe(zone);
  Object* mover = Box("Mover", {-6, 0, 0}, {1, 1, 1});
  CallLog* moverProbe = AddProbe(mover);
  // 5 m/s is 0.1 m in a 0.02 s step, the same pace as the Translate below.
  if (tc.mover == Mover::Dynamic) Body(mover)->SetVelocity({5, 0, 0});
  if (tc.mover == Mover::Kinematic) Body(mover, /*kinematic=*/true);

  for (int i = 0; i < 120; ++i) {
    if (tc.mover != Mover::Dynamic) mover->Translate({0.1f, 0, 0}, true);  // like a tween, every frame
    Step();
  }
  // Without this the case that expects silence would also pass for a mover that never reached the
  // zone.
  ASSERT_GT(mover->position().x, 5.0f) << "the mover went all the way through";

  for (CallLog* p : {zoneProbe, moverProbe}) {
    SCOPED_TRACE(p == zoneProbe ? "zone side" : "mover side");
    if (!tc.reports) {
      EXPECT_TRUE(p->calls.empty());
      continue;
    }
    ASSERT_EQ(p->Count("TriggerEnter"), 1);
    ASSERT_EQ(p->Count("TriggerExit"), 1);
    const uint64_t enter = p->Steps("TriggerEnter")[0];
    const uint64_t exit = p->Steps("TriggerExit")[0];
    // The zone reaches 2 m from its centre and the mover 0.5 m, so they overlap while x is between
    // -2.5 and 2.5. That is about 50 steps; 40 leaves room for contact margins.
    EXPECT_GT(exit - enter, 40u) << "about 5 m inside at 0.1 m a step";
    // One stay in every step strictly between the enter and the exit.
    std::vector<uint64_t> stays = p->Steps("TriggerStay");
    // Neither the step of the enter nor that of the exit has a stay. An enter at step 36 and an
    // exit at 86 would leave 49 stays, steps 37 to 85.
    ASSERT_EQ(stays.size(), exit - enter - 1);
    for (std::size_t i = 0; i < stays.size(); ++i) EXPECT_EQ(stays[i], enter + 1 + i);
  }
  // A finished or unreported pair must not stay in the books.
  EXPECT_EQ(world->contactPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Movers, ZonePassage,
                         ::testing::Values(ZoneCase{"DynamicBody", Mover::Dynamic, true},
                                           ZoneCase{"KinematicBody", Mover::Kinematic, true},
                                           ZoneCase{"StaticColliderMovedByCode", Mover::Static, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- which pairs report -----------------------------------------------------------------------

enum class Kind { Static, StaticTrigger, Kinematic, KinematicTrigger, Dynamic, DynamicTrigger };

struct PairCase {
  const char* name;
  Kind a, b;
  bool reports;
};

class PairRules : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {
protected:
  // A kind is two choices in one: whether the collider is a trigger, and which body it gets. The
  // static kinds get no Rigidbody at all.
  Object* Make(const char* name, Kind k, const Vec3& at) {
    const bool trigger = k == Kind::StaticTrigger || k == Kind::KinematicTrigger || k == Kind::DynamicTrigger;
    Object* o = Box(name, at, {2, 2, 2}, trigger);
    if (k == Kind::Kinematic || k == Kind::KinematicTrigger) Body(o, true);
    if (k == Kind::Dynamic || k == Kind::DynamicTrigger) Body(o, false);
    return o;
  }
};

// The boxes are 2 m wide and 0.5 m apart, so they overlap in the first step. Trigger and collision
// enters are added up because the table only asks whether a pair reports, not in which form. Both
// sides have to agree.
TEST_P(PairRules, ReportOnlyWithABodyOnOneSide) {
  const PairCase& tc = GetParam();
  CallLog* pa = AddProbe(Make("A", tc.a, {0, 0, 0}));
  CallLog* pb = AddProbe(Make("B", tc.b, {0.5f, 0.2f, 0}));  // overlapping from the start
  Step(5);
  const int enters = pa->Count("TriggerEnter") + pa->Count("CollisionEnter");
  EXPECT_EQ(enters, tc.reports ? 1 : 0);
  EXPECT_EQ(pb->Count("TriggerEnter") + pb->Count("CollisionEnter"), tc.reports ? 1 : 0);
  if (!tc.reports) {
    // A silent pair must not be tracked either.
    EXPECT_EQ(world->contactPairCount(), 0u);
  }
}

// The rows follow one rule: a pair reports when one side is dynamic, or when one side is a trigger
// and at least one of the two has a body. So a kinematic trigger reports the static road, while
// two solid kinematic bodies stay silent.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PairRules,
    ::testing::Values(
        // a trigger resting on the road must not fire by itself
        PairCase{"StaticTriggerOnStatic", Kind::StaticTrigger, Kind::Static, false},
        PairCase{"StaticOnStatic", Kind::Static, Kind::Static, false},
        PairCase{"StaticTriggerOnStaticTrigger", Kind::StaticTrigger, Kind::StaticTrigger, false},
        // a kinematic car on the road, or two of them nose to tail: no collision events
        PairCase{"KinematicOnStatic", Kind::Kinematic, Kind::Static, false},
        PairCase{"KinematicOnKinematic", Kind::Kinematic, Kind::Kinematic, false},
        // ...but a kinematic car's trigger sees the car ahead, and zones see kinematic cars
        PairCase{"KinematicTriggerOnKinematic", Kind::KinematicTrigger, Kind::Kinematic, true},
        PairCase{"StaticTriggerOnKinematic", Kind::StaticTrigger, Kind::Kinematic, true},
        PairCase{"KinematicTriggerOnStatic", Kind::KinematicTrigger, Kind::Static, true},
        PairCase{"DynamicOnStatic", Kind::Dynamic, Kind::Static, true},
        PairCase{"DynamicOnKinematic", Kind::Dynamic, Kind::Kinematic, true},
        PairCase{"DynamicOnDynamic", Kind::Dynamic, Kind::Dynamic, true},
        PairCase{"DynamicTriggerOnStatic", Kind::DynamicTrigger, Kind::Static, true},
        PairCase{"StaticTriggerOnDynamic", Kind::StaticTrigger, Kind::Dynamic, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- collision data ---------------------------------------------------------------------------

TEST_F(Contacts, CollisionReachesDisabledComponentsWithImpactData) {
  // The ground's top lies at y = 0, which is where the contact points are expected further down.
  Object* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  ground->SetTag("Terrain");
  // Both probes are disabled on purpose: collision callbacks must reach them all the same.
  CallLog* groundProbe = AddProbe(ground, /*enabled=*/false);
  Object* crate = Box("Crate", {0, 2.5f, 0}, {1, 1, 1});  // 2 m above the ground
  Rigidbody* rb = Body(crate, false, /*gravity=*/true, 5);
  CallLog* crateProbe = AddProbe(crate, /*enabled=*/false);

  // The 2 m fall takes about 0.64 s, or 32 steps. The remaining 28 or so are spent in contact,
  // enough for more than 20 stays.
  Step(60);
  ASSERT_EQ(crateProbe->Count("CollisionEnter"), 1);
  ASSERT_EQ(groundProbe->Count("CollisionEnter"), 1);
  EXPECT_GT(crateProbe->Count("CollisionStay"), 20);
  EXPECT_EQ(crateProbe->Count("CollisionExit"), 0);

  const Collision& onCrate = crateProbe->First("CollisionEnter")->collision;
  EXPECT_EQ(onCrate.gameObject, ground);
  EXPECT_EQ(onCrate.gameObject->tag(), "Terrain");
  // The ground is static, so there is no body to name.
  EXPECT_EQ(onCrate.rigidbody, nullptr);
  EXPECT_EQ(onCrate.thisCollider, crate->GetComponent<Collider>());
  // Falling 2 m: about 6.3 m/s at impact; the ground moves up relative to the crate.
  EXPECT_NEAR(onCrate.relativeVelocity.y, std::sqrt(2 * 9.81f * 2), 0.5f);
  ASSERT_FALSE(onCrate.contacts.empty());
  for (const ContactPoint& cp : onCrate.contacts) {
    EXPECT_GT(cp.normal.y, 0.99f) << "from the ground towards the crate";
    EXPECT_NEAR(cp.point.y, 0, 0.05f);
    EXPECT_EQ(cp.otherCollider, ground->GetComponent<Collider>());
  }

  // The same impact seen from the other side. Relative velocity is the other side's minus one's
  // own, so the crate sees 0 - (-6.3) = 6.3 and the ground -6.3. Normals point towards whoever
  // receives the event, so they flip as well.
  const Collision& onGround = groundProbe->First("CollisionEnter")->collision;
  EXPECT_EQ(onGround.rigidbody, rb);
  EXPECT_EQ(onGround.gameObject, crate);
  EXPECT_NEAR(onGround.relativeVelocity.y, -std::sqrt(2 * 9.81f * 2), 0.5f);
  for (const ContactPoint& cp : onGround.contacts) EXPECT_LT(cp.normal.y, -0.99f);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.02f) << "it came to rest on the ground";
}

// ---- compound bodies --------------------------------------------------------------------------

class Compound : public PhysicsTest {
protected:
  // A bus: the body on the root, two child boxes (front and back, 4 m apart), moving +z.
  void MakeBus() {
    // The body is on the root before the boxes are created below it, so both become parts of one
    // compound body. Their positions are local to the bus.
    bus = engine.CreateObject("PlayerBus");
    bus->SetTag("Player");
    busBody = Body(bus);
    front = Box("Front", {0, 0, 2}, {2, 2, 2}, false, bus);
    back = Box("Back", {0, 0, -2}, {2, 2, 2}, false, bus);
    back->SetTag("BusBase");
    busProbe = AddProbe(bus);
  }
  // Null until MakeBus runs, so each test has to call it first.
  Object* bus = nullptr;
  Rigidbody* busBody = nullptr;
  Object* front = nullptr;
  Object* back = nullptr;
  CallLog* busProbe = nullptr;
};

TEST_F(Compound, TriggerReportsWhichChildEnteredAndItsRoot) {
  MakeBus();
  // The stop spans z 7 to 9. The front box's leading face starts at z = 3 and the back one's at
  // -1, so they enter after 4 m and 8 m. Their trailing faces leave after 8 m and 12 m, well
  // within the 16 m travelled.
  Object* stop = Box("Stop", {0, 0, 8}, {4, 4, 2}, true);
  std::vector<std::pair<std::string, std::string>> seen;  // (collider object, its root's tag)
  CallLog* stopProbe = AddProbe(stop);
  // Runs while the event is being delivered, so the names and tags are read through the live
  // collider, as game code would do it. Entries are added in the order of arrival.
  stopProbe->then = [&](const Call& c) {
    if (c.kind == "TriggerEnter") seen.emplace_back(c.otherName, c.other->gameObject()->root()->tag());
  };
  busBody->SetVelocity({0, 0, 5});
  Step(160);  // 16 m: all the way through

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, std::string>{"Front", "Player"}));
  EXPECT_EQ(seen[1], (std::pair<std::string, std::string>{"Back", "Player"}));
  EXPECT_EQ(stopProbe->CountWith("TriggerEnter", back->GetComponent<Collider>()), 1);
  EXPECT_EQ(stopProbe->CountWith("TriggerExit", front->GetComponent<Collider>()), 1);
  EXPECT_EQ(stopProbe->CountWith("TriggerExit", back->GetComponent<Collider>()), 1);
  // The event names the child's collider, and the body is reached through it.
  EXPECT_EQ(stopProbe->First("TriggerEnter")->other->attachedRigidbody(), busBody);
  // The bus object hears its children's events: one pair per child.
  EXPECT_EQ(busProbe->Count("TriggerEnter"), 2);
  EXPECT_EQ(busProbe->Count("TriggerExit"), 2);
}

TEST_F(Compound, CollisionNamesTheChildThatHit) {
  MakeBus();
  Object* wall = Box("Wall", {0, 0, 6}, {10, 10, 1});
  wall->SetTag("Building");
  CallLog* wallProbe = AddProbe(wall);
  // The gap from the front box at z = 3 to the wall's near face at 5.5 is closed in about 42 of
  // the 60 steps.
  busBody->SetVelocity({0, 0, 3});
  Step(60);

  // The bus may bounce off and touch again, so more than one enter is allowed; the details are
  // taken from the first.
  ASSERT_GE(wallProbe->Count("CollisionEnter"), 1);
  const Collision& onWall = wallProbe->First("CollisionEnter")->collision;
  EXPECT_EQ(onWall.collider, front->GetComponent<Collider>());
  EXPECT_EQ(onWall.rigidbody, busBody);
  EXPECT_EQ(onWall.gameObject->root(), bus);
  // The back box belongs to the same body but never touches, so the hit must not be credited to
  // the whole bus.
  EXPECT_EQ(wallProbe->CountWith("CollisionEnter", back->GetComponent<Collider>()), 0);

  const Call* onBus = busProbe->First("CollisionEnter");
  ASSERT_NE(onBus, nullptr);
  EXPECT_EQ(onBus->collision.thisCollider, front->GetComponent<Collider>());
  EXPECT_EQ(onBus->collision.gameObject->tag(), "Building");
  for (const ContactPoint& cp : onBus->collision.contacts) {
    EXPECT_EQ(cp.thisCollider, front->GetComponent<Collider>());
    EXPECT_LT(cp.normal.z, -0.99f) << "from the wall back towards the bus";
  }
}

// Taking a child out and adding another changes the body's shape while the back box stays inside
// the zone. Contacts therefore have to follow the collider and not its place in the shape, or the
// back box would report a false exit and a second enter.
TEST_F(Compound, SwappingOneChildKeepsTheOtherChildsContacts) {
  // The bus's "Collider" and "Collider3" swap at take-off while the base stays in its zone.
  MakeBus();
  Object* zone = Box("Zone", {0, 0, 0}, {10, 10, 12}, true);
  CallLog* zoneProbe = AddProbe(zone);
  Step(3);
  ASSERT_EQ(zoneProbe->Count("TriggerEnter"), 2);
  front->SetActive(false);
  // Checked with no step in between: the exit comes from within SetActive.
  EXPECT_EQ(zoneProbe->CountWith("TriggerExit", front->GetComponent<Collider>()), 1);
  Object* plane = Box("Collider3", {0, 1, 0}, {6, 1, 1}, false, bus);
  Step(3);
  EXPECT_EQ(zoneProbe->CountWith("TriggerExit", back->GetComponent<Collider>()), 0);
  EXPECT_EQ(zoneProbe->CountWith("TriggerEnter", back->GetComponent<Collider>()), 1);
  EXPECT_EQ(zoneProbe->CountWith("TriggerEnter", plane->GetComponent<Collider>()), 1);
  // Three steps give one enter and two stays, and the three after the swap give three more. Any
  // interruption would lower the count.
  EXPECT_EQ(zoneProbe->CountWith("TriggerStay", back->GetComponent<Collider>()), 5);
}

TEST_F(Compound, ABodysTriggerSeesBuildingsButNeverItsOwnColliders) {
  // The bus's bump sensor: a trigger around its solid colliders, on the same body.
  MakeBus();
  // The sensor reaches 4.5 m ahead of the bus's centre and encloses both solid boxes, so it
  // overlaps its own body's colliders from the start.
  Object* sensor = Box("BumpSensor", {0, 0, 0}, {3, 3, 9}, true, bus);
  CallLog* sensorLog = AddProbe(sensor);
  Object* building = Box("Building", {0, 0, 8}, {10, 10, 4});
  Step(3);
  // The building's near face is at z = 6, still 1.5 m beyond the sensor, so any enter here would
  // come from the bus itself.
  EXPECT_EQ(sensorLog->Count("TriggerEnter"), 0);
  busBody->SetVelocity({0, 0, 2});
  Step(50);  // 2 m on: the sensor reaches into the building; the front box stays 1 m short
  // After 2 m the sensor's front is at z = 6.5, half a metre inside the building.
  ASSERT_EQ(sensorLog->Count("TriggerEnter"), 1);
  EXPECT_EQ(sensorLog->First("TriggerEnter")->other, building->GetComponent<Collider>());
  for (const Call& c : sensorLog->calls) EXPECT_EQ(c.otherName, "Building");
  // The bus's own probe hears its children's events, so it would also show a sensor that reacted
  // to the front or back box.
  for (const Call& c : busProbe->calls) EXPECT_EQ(c.otherName, "Building");
}

// ---- leaving the world while touching ------------------------------------------------------

enum class Leave { DeactivateZone, DisableZoneCollider, DestroyZone, DeactivateBody, DestroyBody,
                   DestroyRigidbody, ZoneStopsBeingTrigger };

struct LeaveCase {
  const char* name;
  // Selects the call that ends the overlap.
  Leave how;
  bool immediate;      // the exit comes from within the call, not at the end of the frame
  bool zoneHearsExit;  // false when the zone is the side being destroyed
  bool bodyHearsExit;
};

class LeaveWhileInside : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

// However an overlap ends, each side that still exists hears one exit, and then nothing. The table
// says who hears it and when.
TEST_P(LeaveWhileInside, SendsExitOnce) {
  const LeaveCase& tc = GetParam();
  Object* zone = Box("Zone", {0, 0, 0}, {6, 6, 6}, true);
  CallLog* zoneProbe = AddProbe(zone);
  Object* body = Box("Body", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(body);
  CallLog* bodyProbe = AddProbe(body);
  Step(3);
  ASSERT_EQ(zoneProbe->Count("TriggerEnter"), 1);

  // SetActive, SetEnabled and SetIsTrigger act within the call, whereas engine.Destroy only marks
  // the object or component until the end of the frame. That is why the Destroy cases are not
  // `immediate`.
  switch (tc.how) {
    case Leave::DeactivateZone: zone->SetActive(false); break;
    case Leave::DisableZoneCollider: zone->GetComponent<Collider>()->SetEnabled(false); break;
    case Leave::DestroyZone: engine.Destroy(zone); break;
    case Leave::DeactivateBody: body->SetActive(false); break;
    case Leave::DestroyBody: engine.Destroy(body); break;
    // Removes only the body component. Both objects live on, so both sides hear this exit.
    case Leave::DestroyRigidbody: engine.Destroy(rb); break;
    case Leave::ZoneStopsBeingTrigger: zone->GetComponent<Collider>()->SetIsTrigger(false); break;
  }
  if (tc.immediate) {
    EXPECT_EQ(zoneProbe->Count("TriggerExit"), 1);
    EXPECT_EQ(bodyProbe->Count("TriggerExit"), 1);
  }
  // Lets a pending Destroy take effect. The immediate cases must not send a second exit here.
  Step(1);
  // The zone or the body may be gone by now, so a probe's log has to outlive the object it was
  // added to.
  EXPECT_EQ(zoneProbe->Count("TriggerExit"), tc.zoneHearsExit ? 1 : 0);
  EXPECT_EQ(bodyProbe->Count("TriggerExit"), tc.bodyHearsExit ? 1 : 0);
  // Taken after the exit, so any later event shows up as a difference.
  const int zoneCalls = int(zoneProbe->calls.size()), bodyCalls = int(bodyProbe->calls.size());
  Step(5);
  if (tc.how != Leave::ZoneStopsBeingTrigger) {  // that zone turns solid and collides
    EXPECT_EQ(int(zoneProbe->calls.size()), zoneCalls) << "nothing more once the pair is over";
    EXPECT_EQ(int(bodyProbe->calls.size()), bodyCalls);
    EXPECT_EQ(world->contactPairCount(), 0u);
  }
}

// The side being destroyed hears no exit, while the survivor does: DestroyZone tells only the
// body, DestroyBody only the zone.
INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveWhileInside,
    ::testing::Values(LeaveCase{"DeactivateZone", Leave::DeactivateZone, true, true, true},
                      LeaveCase{"DisableZoneCollider", Leave::DisableZoneCollider, true, true, true},
                      LeaveCase{"DestroyZone", Leave::DestroyZone, false, false, true},
                      LeaveCase{"DeactivateBody", Leave::DeactivateBody, true, true, true},
                      LeaveCase{"DestroyBody", Leave::DestroyBody, false, true, false},
                      LeaveCase{"DestroyRigidbody", Leave::DestroyRigidbody, false, true, true},
                      LeaveCase{"ZoneStopsBeingTrigger", Leave::ZoneStopsBeingTrigger, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Switching off and on without a step in between must not be smoothed into one long stay. The exit
// comes at once, and the next step finds the overlap again as a new pair: two enters, one exit.
TEST_F(Contacts, LeavingAndComingBackEntersAgain) {
  Object* zone = Box("Zone", {0, 0, 0}, {6, 6, 6}, true);
  CallLog* zoneProbe = AddProbe(zone);
  Body(Box("Body", {0, 0, 0}, {1, 1, 1}));
  Step(2);
  zone->SetActive(false);
  zone->SetActive(true);
  EXPECT_EQ(zoneProbe->Count("TriggerExit"), 1);
  Step(1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 2);
  EXPECT_EQ(zoneProbe->Count("TriggerExit"), 1);
}

TEST_F(Contacts, RemovingTheRigidbodyLeavesStaticColliders) {
  // Removing the Rigidbody leaves its colliders static: against a static zone they report no more.
  Object* zone = Box("Zone", {0, 0, 0}, {6, 6, 6}, true);
  CallLog* zoneProbe = AddProbe(zone);
  Object* body = Box("Body", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(body);
  Step(2);
  // Takes effect at the end of the frame, hence the steps before the counts are read.
  engine.Destroy(rb);
  Step(5);
  EXPECT_EQ(zoneProbe->Count("TriggerExit"), 1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
  // The collider must go back into the world as a static one and not vanish with its body.
  EXPECT_TRUE(body->GetComponent<Collider>()->inPhysicsWorld());
  EXPECT_EQ(body->GetComponent<Collider>()->attachedRigidbody(), nullptr);
}

// ---- resting bodies ---------------------------------------------------------------------------

TEST_F(Contacts, SleepingBodyKeepsItsPairsAndDoesNotEnterAgain) {
  // The crate starts exactly on the ground's top at y = 0 and inside the stop, which spans 0 to 2,
  // so both pairs begin in the first step.
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Object* stop = Box("Stop", {0, 1, 0}, {6, 2, 6}, true);
  CallLog* stopProbe = AddProbe(stop);
  Object* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
  Rigidbody* rb = Body(crate, false, /*gravity=*/true);
  CallLog* crateProbe = AddProbe(crate);

  int stepsToSleep = 0;
  // The limit of 500 steps, 10 s, makes a body that never sleeps fail the assertion below and not
  // hang the test.
  while (!rb->IsSleeping() && stepsToSleep < 500) {
    Step();
    ++stepsToSleep;
  }
  ASSERT_TRUE(rb->IsSleeping()) << "Bullet puts a body at rest to sleep after 2 s";
  Step(20);  // asleep: pairs stay, a stay every step
  // Waking must not look like a new contact.
  rb->WakeUp();
  Step(20);
  const int total = stepsToSleep + 40;
  EXPECT_EQ(stopProbe->Count("TriggerEnter"), 1);
  EXPECT_EQ(stopProbe->Count("TriggerExit"), 0);
  // The first step gives the enter and every later one a stay, whether the body is awake or
  // asleep. If it slept after 101 steps, the total would be 141 with 140 stays.
  EXPECT_EQ(stopProbe->Count("TriggerStay"), total - 1);
  EXPECT_EQ(crateProbe->Count("CollisionEnter"), 1);
  EXPECT_EQ(crateProbe->Count("CollisionExit"), 0);
  EXPECT_EQ(crateProbe->Count("CollisionStay"), total - 1);
}

// ---- callbacks that change the world ------------------------------------------------------

TEST_F(Contacts, EnterCallbackThatDeactivatesTheOtherSide) {
  Object* zone = Box("Zone", {0, 0, 0}, {6, 6, 6}, true);  // joins first: its side hears first
  CallLog* zoneProbe = AddProbe(zone);
  Object* body = Box("Body", {0, 0, 0}, {1, 1, 1});
  Body(body);
  CallLog* bodyProbe = AddProbe(body);
  // A second probe on the same object shows that every component hears both events, not just the
  // first one.
  CallLog* secondProbe = AddProbe(body);
  // Ends the pair while its enter is still being handed out and the body's side has not heard it
  // yet. The exit has to wait until both sides have had the enter.
  zoneProbe->then = [&](const Call& c) {
    if (c.kind == "TriggerEnter") body->SetActive(false);
  };
  Step(3);
  // Both sides heard the enter, then the exit; nothing after.
  for (CallLog* p : {zoneProbe, bodyProbe, secondProbe}) {
    // Exactly two calls, so no stay may slip in between or after.
    ASSERT_EQ(p->calls.size(), 2u);
    EXPECT_EQ(p->calls[0].kind, "TriggerEnter");
    EXPECT_EQ(p->calls[1].kind, "TriggerExit");
  }
  EXPECT_EQ(world->contactPairCount(), 0u);
}

TEST_F(Contacts, StayCallbackThatDestroysAndDisablesThings) {
  // Three bodies in one zone; the zone's stay destroys the zone's root and disables the other
  // bodies' colliders: every pair ends with exactly one exit.
  Object* root = engine.CreateObject("PracticeZone");
  Object* zone = Box("Trigger", {0, 0, 0}, {8, 8, 8}, true, root);
  CallLog* zoneProbe = AddProbe(zone);
  std::vector<Object*> bodies;
  std::vector<CallLog*> probes;
  // The bodies stand at x = -2, 0 and 2, all inside the zone and 1 m apart, so they don't touch
  // one another.
  for (int i = 0; i < 3; ++i) {
    bodies.push_back(Box("Body" + std::to_string(i), {float(i) * 2 - 2, 0, 0}, {1, 1, 1}));
    Body(bodies.back());
    probes.push_back(AddProbe(bodies.back()));
  }
  // Changes every pair while the stays are being delivered. It may run for more than one body in
  // the same step, so destroying and disabling again must do no harm.
  zoneProbe->then = [&](const Call& c) {
    if (c.kind != "TriggerStay") return;
    // The zone stays alive until the end of the frame, so it can still hear the exits of the two
    // colliders disabled next.
    engine.Destroy(zone->root());
    bodies[1]->GetComponent<Collider>()->SetEnabled(false);
    bodies[2]->GetComponent<Collider>()->SetEnabled(false);
  };
  // The enters come in the first step and the stay that tears everything down in the second. The
  // rest would expose late or doubled exits.
  Step(4);
  for (CallLog* p : probes) {
    EXPECT_EQ(p->Count("TriggerEnter"), 1);
    EXPECT_EQ(p->Count("TriggerExit"), 1);
  }
  EXPECT_EQ(zoneProbe->Count("TriggerExit"), 2) << "the two disabled ones; not the body left when it died";
  EXPECT_EQ(world->contactPairCount(), 0u);
}

TEST_F(Contacts, FailingCallbackDoesNotStopTheOthers) {
  Log::SetEcho(false);
  Object* zone = Box("Zone", {0, 0, 0}, {6, 6, 6}, true);
  CallLog* thrower = AddProbe(zone);
  // Added to the same object after the one that throws, so it hears nothing if the exception ends
  // the delivery.
  CallLog* after = AddProbe(zone);
  // Throws on every event, stays included, so one failure must not silence the steps that follow
  // either.
  thrower->then = [](const Call&) { throw MissingObject("reference to a missing or destroyed object"); };
  Body(Box("Body", {0, 0, 0}, {1, 1, 1}));
  Step(3);
  Log::SetEcho(true);
  // Three steps give one enter and two stays, the full count despite the failures.
  EXPECT_EQ(after->Count("TriggerEnter"), 1);
  EXPECT_EQ(after->Count("TriggerStay"), 2);
  // The log names the component, the callback and the object's path.
  EXPECT_TRUE(Log::Contains("Probe.OnTriggerEnter on /Zone stopped"));
}

}  // namespace
}  // namespace ks::test
