// Rigid bodies with real Bullet bodies: force modes, drag, teleports and code moves,
// kinematic bodies, continuous collision detection, settings changes and validation,
// triangle meshes.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/bullet_access.h"
#include "tests/engine/physics/physics_fixture.h"

namespace ks::test {
namespace {

using Bodies = PhysicsTest;

// ---- forces -----------------------------------------------------------------------------------

struct ForceCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  ForceMode mode;
  float expected;  // speed after one step of a 2 kg body given 10 along x
};

// PhysicsTest is already a gtest fixture, so the parameter comes in through the interface class;
// TestWithParam would bring a second Test base.
class Forces : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// The body joins the world in a first step before it is pushed. Checking again after a further
// step catches a force that is applied twice or never cleared.
TEST_P(Forces, OneStepOfEachMode) {
  Rigidbody* rb = Body(Box("Crate", {0, 0, 0}, {1, 1, 1}), false, false, 2);
  Step();  // in the world
  rb->AddForce({10, 0, 0}, GetParam().mode);
  Step();
  EXPECT_NEAR(rb->velocity().x, GetParam().expected, 1e-4f);
  Step();  // a force lasts one step; the speed stays
  EXPECT_NEAR(rb->velocity().x, GetParam().expected, 1e-4f);
}

// The four modes differ in whether mass and step time count. For 10 on a 2 kg body and a 0.02 s
// step the speeds are 0.1 (both), 0.2 (time only), 5 (mass only) and 10 (neither).
INSTANTIATE_TEST_SUITE_P(Modes, Forces,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2 * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pushes its body forward with a constant force at every fixed step, like the flight engine.
class Thruster : public Component {
  // Goes together with KS_DEFINE_COMPONENT and the Reflect definition below the class.
  KS_COMPONENT(Thruster, Component)

public:
  float force = 0;
  // A force lasts one step, so it has to be added again in each one. The object needs a Rigidbody,
  // as the result of GetComponent is used without a check.
  void FixedUpdate() override { GetComponent<Rigidbody>()->AddRelativeForce({0, 0, force}); }
};
// Registers no fields, so `force` can't be reached by name; the test sets it directly.
void Thruster::Reflect(ClassBuilder<Thruster>&) {}
KS_DEFINE_COMPONENT(Thruster)

TEST_F(Bodies, DragOfOneSettlesAtForceOverMass) {
  // Plane mode: mass 1, drag 1, thrust F along the nose: the speed settles at about F.
  // (Bullet's own damping stops dead at 1; ours divides by 1 + drag × dt.)
  Object* plane = Box("Plane", {0, 100, 0}, {2, 2, 6});
  // A yaw of 90 degrees turns local +z, the direction Thruster pushes in, to world +x. The speed
  // must therefore show up on x and stay off z.
  plane->SetEulerAngles({0, 90, 0});  // nose along +x
  Rigidbody* rb = Body(plane, false, false, 1);
  rb->SetDrag(1);
  plane->AddComponent<Thruster>()->force = 20;
  // Each step gives v = (v + 20 * 0.02) / 1.02, which stops changing at v = 20. After 500 steps
  // the remaining gap is 20 / 1.02^500, about 0.001, well inside the tolerance. Applying drag
  // before the force would settle at 20.4 and fail.
  Step(500);  // 10 s
  EXPECT_NEAR(rb->velocity().x, 20.0f, 0.1f);
  EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-3f);
  // The plane covers about 180 m in the 10 s, so this proves that the object follows its body.
  EXPECT_GT(plane->position().x, 100.0f);
}

// Ten steps are 0.2 s, so each stretch with gravity adds -1.962 m/s. The middle stretch must keep
// the speed: switching gravity off neither stops the fall nor lets it grow, and switching it on
// resumes from there. The mass plays no part.
TEST_F(Bodies, GravityCanBeSwitchedOffAndOn) {
  Object* o = Box("Bus", {0, 50, 0}, {1, 1, 1});
  Rigidbody* rb = Body(o, false, /*gravity=*/true, 13500);
  Step(10);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.2f, 0.01f);
  rb->SetUseGravity(false);
  Step(10);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.2f, 0.01f);
  rb->SetUseGravity(true);
  Step(10);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.4f, 0.01f);
}

// ---- moves ------------------------------------------------------------------------------------

TEST_F(Bodies, SettingTheTransformKeepsVelocityTeleportStops) {
  Object* o = Box("Bus", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(o);
  rb->SetVelocity({3, 0, 0});
  Step(10);
  // 3 m/s for ten steps of 0.02 s.
  EXPECT_NEAR(o->position().x, 0.6f, 1e-3f);

  o->SetPosition({100, 0, 0});  // code moves the object: the body follows, still moving
  Step();
  // One step from the new place: 100 + 3 * 0.02. A body that ignored the move would write back
  // about 0.66.
  EXPECT_NEAR(o->position().x, 100.06f, 1e-3f);
  EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-4f);

  // Unlike SetPosition, this clears the velocity. Both the stop and the new position are visible
  // at once, before any step. The three steps that follow show that the old speed does not come
  // back.
  rb->Teleport({-50, 2, 0}, EulerToQuat({0, 90, 0}));
  EXPECT_EQ(rb->velocity(), Vec3(0));
  EXPECT_NEAR(o->position().x, -50.0f, 1e-4f);
  Step(3);
  EXPECT_NEAR(o->position().x, -50.0f, 1e-4f);
  EXPECT_NEAR(o->eulerAngles().y, 90.0f, 0.01f);
}

// The velocity of a kinematic body comes from how far code moved it: 0.04 m in 0.02 s is 2 m/s.
// The gap between the boxes is 1 m, so contact comes after about 25 of the 50 steps. The car's
// front ends at x = 2.5, which puts a crate resting against it at about 3.
TEST_F(Bodies, KinematicBodyMovedByCodeHasVelocityAndPushes) {
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  Object* car = Box("Car", {0, 0.5f, 0}, {1, 1, 1});
  Rigidbody* carBody = Body(car, /*kinematic=*/true);
  Object* crate = Box("Crate", {2, 0.5f, 0}, {1, 1, 1});
  Rigidbody* crateBody = Body(crate, false, true);
  Step(5);
  for (int i = 0; i < 50; ++i) {
    car->Translate({0.04f, 0, 0}, true);  // 2 m/s, moved like a tween
    Step();
  }
  EXPECT_NEAR(carBody->velocity().x, 2.0f, 0.01f);
  EXPECT_GT(crate->position().x, 2.5f) << "pushed along";
  EXPECT_GT(crateBody->velocity().x, 0.5f);
  EXPECT_NEAR(car->position().x, 2.0f, 1e-4f) << "a kinematic body is not moved by the simulation";
}

// The target is only stored by the two Move calls, so the object still stands at the origin until
// the next step carries it there. That is the difference from SetPosition and Teleport.
TEST_F(Bodies, MovePositionOfKinematicBodyArrivesAfterTheStep) {
  Object* door = Box("Door", {0, 0, 0}, {1, 2, 0.2f});
  Rigidbody* rb = Body(door, /*kinematic=*/true);
  Step();
  rb->MovePosition({0, 0, 1});
  rb->MoveRotation(EulerToQuat({0, 45, 0}));
  EXPECT_EQ(door->position(), Vec3(0));
  Step();
  EXPECT_NEAR(door->position().z, 1.0f, 1e-5f);
  EXPECT_NEAR(door->eulerAngles().y, 45.0f, 0.01f);
  EXPECT_NEAR(rb->velocity().z, 50.0f, 0.01f);  // 1 m in one 20 ms step
}

// The body's shape has to follow a child that moves within it. The part's far face goes from z =
// 0.5 to 4.7, past the wall's near face at 4.5.
TEST_F(Bodies, ChildColliderMovedInsideItsBody) {
  Object* bus = engine.CreateObject("Bus");
  Rigidbody* rb = Body(bus);
  Object* part = Box("Part", {0, 0, 0}, {1, 1, 1}, false, bus);
  Object* wall = Box("Wall", {0, 0, 5}, {10, 10, 1});
  CallLog* wallLog = AddProbe(wall);
  Step(2);
  EXPECT_EQ(wallLog->calls.size(), 0u);
  part->SetLocalPosition({0, 0, 4.2f});  // now it reaches into the wall
  Step(2);
  EXPECT_EQ(wallLog->Count("CollisionEnter"), 1);
  // The moved part must be updated in place, not added a second time.
  EXPECT_EQ(rb->colliders().size(), 1u);
}

// A collider belongs to the nearest change of parent, not to the body it started with: one moves
// from static to the bus, the other from the bus to static. Afterwards the bus's list holds just
// the newcomer.
TEST_F(Bodies, ReparentedCollidersChangeHands) {
  Object* bus = engine.CreateObject("Bus");
  Rigidbody* rb = Body(bus);
  Object* roofBox = Box("RoofBox", {0, 5, 0}, {1, 1, 1});  // static for now
  Object* part = Box("Part", {0, 0, 0}, {1, 1, 1}, false, bus);
  Step();
  ASSERT_EQ(roofBox->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  roofBox->SetParent(bus);
  part->SetParent(nullptr);
  Step();
  EXPECT_EQ(roofBox->GetComponent<Collider>()->attachedRigidbody(), rb);
  EXPECT_EQ(part->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  EXPECT_EQ(rb->colliders(), std::vector<Collider*>{roofBox->GetComponent<Collider>()});
  rb->SetVelocity({0, 0, 5});
  Step(10);
  // The new child rides along, 5 m/s for 0.2 s. The released one must not move at all, hence the
  // exact comparison below.
  EXPECT_NEAR(roofBox->position().z, 1.0f, 1e-3f);
  EXPECT_EQ(part->position().z, 0.0f);
}

// ---- continuous collision detection ----------------------------------------------------------

struct CcdCase {
  const char* name;
  CollisionDetection mode;
  // Whether the wall is expected to hold the body in this mode.
  bool stopped;
};

class Ccd : public PhysicsTest, public ::testing::WithParamInterface<CcdCase> {};

// Without continuous detection the body is tested only at x = 0, 4, 8 and so on. The wall fills
// 4.95 to 5.05, so no step ends in an overlap and nothing is reported.
TEST_P(Ccd, FastSmallBodyAndAThinWall) {
  Object* wall = Box("Wall", {5, 0, 0}, {0.1f, 10, 10});
  CallLog* wallLog = AddProbe(wall);
  Object* bullet = Sphere("Pellet", {0, 0, 0}, 0.05f);
  Rigidbody* rb = Body(bullet, false, false, 0.01f);
  rb->SetCollisionDetection(GetParam().mode);
  rb->SetVelocity({200, 0, 0});  // 4 m a step, the wall is 0.1 m thick
  Step(10);
  if (GetParam().stopped) {
    EXPECT_LT(bullet->position().x, 5.0f);
    EXPECT_EQ(wallLog->Count("CollisionEnter"), 1);
  } else {
    // Ten unhindered steps reach x = 40, so 20 leaves plenty of room.
    EXPECT_GT(bullet->position().x, 20.0f) << "tunnels straight through";
    EXPECT_EQ(wallLog->calls.size(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, Ccd,
                         ::testing::Values(CcdCase{"Discrete", CollisionDetection::Discrete, false},
                                           CcdCase{"Continuous", CollisionDetection::Continuous, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- settings ---------------------------------------------------------------------------------

TEST_F(Bodies, ModeSwitchesKeepVelocity) {
  // The bus's take-off and landing rewrite its body settings in flight.
  Object* bus = Box("Bus", {0, 50, 0}, {2.5f, 3, 12});
  // Every setter is called on a body that is already moving, because rebuilding the body for a new
  // setting could lose its speed.
  Rigidbody* rb = Body(bus, false, true, 13500);
  rb->SetVelocity({0, 0, 10});
  Step(2);
  const Vec3 before = rb->velocity();
  rb->SetMass(1);
  rb->SetDrag(1);
  rb->SetAngularDrag(1);
  rb->SetCollisionDetection(CollisionDetection::Continuous);
  rb->SetUseGravity(false);
  // Compared exactly and before any step: the setters alone must not touch the velocity.
  EXPECT_EQ(rb->velocity(), before);
  Step();
  // With gravity off, drag 1 is the only influence left, and it divides both axes by 1.02. The 10
  // m/s become about 9.804.
  EXPECT_NEAR(rb->velocity().z, 10.0f / (1 + 0.02f), 1e-3f);
  EXPECT_NEAR(rb->velocity().y, before.y / (1 + 0.02f), 1e-3f);
  // Going kinematic and back must leave the body in the world and awake. A sleeping one would hang
  // in the air until something woke it.
  rb->SetIsKinematic(true);
  rb->SetIsKinematic(false);
  EXPECT_TRUE(rb->inPhysicsWorld());
  EXPECT_FALSE(rb->IsSleeping());
}

// Writing through reflection goes past SetUseGravity, so the body has to pick the new value up by
// itself when the world steps.
TEST_F(Bodies, FieldsWrittenByNameTakeEffectAtTheNextStep) {
  Object* o = Box("Crate", {0, 10, 0}, {1, 1, 1});
  Rigidbody* rb = Body(o, false, true);
  Step();
  const float falling = rb->velocity().y;
  ASSERT_LT(falling, 0.0f);
  const FieldInfo* f = Rigidbody::StaticClass().FindField("useGravity");
  ASSERT_NE(f, nullptr);
  std::string err;
  ASSERT_TRUE(f->set(static_cast<Component*>(rb), Value(false), err)) << err;
  Step(5);
  // Exact equality holds because neither gravity nor drag (0 by default) acts any more. With
  // gravity still on, the speed would grow from about -0.196 to -1.177 m/s.
  EXPECT_EQ(rb->velocity().y, falling);
}

// Two policies are checked. Setters refuse a bad value and keep the old one; a field written by
// name takes anything, and the value is replaced when the body joins the world.
TEST_F(Bodies, BadValuesAreRefusedOrReplaced) {
  Log::SetEcho(false);
  Object* o = Box("Crate", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(o, false, false, 3);
  rb->SetMass(0);
  // NaN needs its own case: it compares false with every number, so a plain `mass <= 0` check
  // would let it through.
  rb->SetMass(std::nanf(""));
  rb->SetDrag(-1);
  EXPECT_EQ(rb->mass(), 3.0f);
  EXPECT_EQ(rb->drag(), 0.0f);
  rb->SetVelocity({std::nanf(""), 0, 0});
  EXPECT_EQ(rb->velocity(), Vec3(0));
  auto* box = o->GetComponent<BoxCollider>();
  box->SetSize({-1, 1, 1});
  EXPECT_EQ(box->size(), Vec3(1));
  EXPECT_TRUE(Log::Contains("Rigidbody.SetMass on /Crate: 0 kg (must be above 0) refused"));

  // A mass read from a file is checked when the body joins.
  Object* o2 = engine.CreateObject("FromFile");
  auto* rb2 = o2->AddComponent<Rigidbody>();
  std::string err;
  // The write itself succeeds even with -5, since the field does no checking. The step that
  // follows brings the body into the world, where the mass becomes 1.
  ASSERT_TRUE(Rigidbody::StaticClass().FindField("mass")->set(static_cast<Component*>(rb2), Value(-5.0f), err));
  Step();
  Log::SetEcho(true);
  EXPECT_EQ(rb2->mass(), 1.0f);
  EXPECT_TRUE(Log::Contains("Rigidbody on /FromFile: mass -5 is not above 0; using 1"));
}

// The crate's collider is already in the world as a static one when the Rigidbody arrives. It must
// change over to the body, and the overlap with the zone, silent until then, must report one
// enter.
TEST_F(Bodies, RigidbodyAddedLaterTakesOverStaticColliders) {
  Object* zone = Box("Zone", {0, 0, 0}, {6, 6, 6}, true);
  CallLog* zoneLog = AddProbe(zone);
  Object* crate = Box("Crate", {0, 0, 0}, {1, 1, 1});
  Step(3);
  EXPECT_EQ(zoneLog->calls.size(), 0u) << "static against static";
  Rigidbody* rb = Body(crate);
  Step(2);
  EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), rb);
  EXPECT_EQ(zoneLog->Count("TriggerEnter"), 1);
}

TEST_F(Bodies, CopiesOfATemplateJoinWithTheirFields) {
  // A prefab is a detached tree; its copies get every field through reflection.
  Object tmpl("Car");
  // The template never joins the engine, so its setters have to work without a physics world
  // behind them.
  auto* rb = tmpl.AddComponent<Rigidbody>();
  rb->SetMass(1200);
  rb->SetIsKinematic(true);
  auto child = std::make_unique<Object>("Sensor");
  auto* box = child->AddComponent<BoxCollider>();
  box->SetSize({2, 1, 3});
  box->SetCenter({0, 0, 2});
  box->SetIsTrigger(true);
  box->SetLayer(5);
  // Ownership moves to the template here. The object itself stays where it is on the heap.
  tmpl.AddChild(std::move(child));

  Object* copy = engine.Instantiate(tmpl, Vec3(10, 0, 0), Quat(1, 0, 0, 0));
  Step();
  auto* crb = copy->GetComponent<Rigidbody>();
  auto* cbox = copy->Find("Sensor")->GetComponent<BoxCollider>();
  EXPECT_EQ(crb->mass(), 1200.0f);
  EXPECT_TRUE(crb->isKinematic());
  EXPECT_EQ(cbox->size(), Vec3(2, 1, 3));
  EXPECT_TRUE(cbox->isTrigger());
  EXPECT_EQ(cbox->layer(), 5);
  EXPECT_EQ(cbox->attachedRigidbody(), crb);
  RaycastHit hit;
  RayQuery q;
  q.origin = {10, 5, 2};
  // The sensor is a trigger, so the ray has to ask for triggers.
  q.hitTriggers = true;
  ASSERT_TRUE(world->Raycast(q, &hit));
  EXPECT_EQ(hit.collider, cbox);
  // The box is 1 m high with its middle at y = 0, so its top is at 0.5, and 4.5 m below the ray's
  // start. The ray's z of 2 matches the box's centre offset, so this also proves that the offset
  // was copied.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

// Covers both a static collider and a moving body, since a single NaN pose inside Bullet would
// spread to whatever it is compared with. The bad pose is logged, and the last good one stays in
// use.
TEST_F(Bodies, NonFinitePosesAreKeptOutOfBullet) {
  Log::SetEcho(false);
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Object* wall = Box("Wall", {5, 0, 0}, {1, 4, 4});
  Object* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
  Body(crate, false, true);
  Step(5);
  const float nan = std::nanf("");
  wall->SetPosition({nan, 0, 0});
  crate->SetPosition({0, nan, 0});
  Step(5);
  Log::SetEcho(true);
  EXPECT_TRUE(Log::Contains("physics: /Wall has a position or rotation that is not finite"));
  EXPECT_TRUE(Log::Contains("physics: /Crate has a position or rotation that is not finite"));
  EXPECT_TRUE(std::isfinite(crate->position().y)) << "the body carried on from its last pose";
  // A finite pose must bring the wall back into use. No step runs before the ray, so the new place
  // has to count for queries already. The wall's top at y = 12 is the first thing the ray meets,
  // ahead of the crate and the ground.
  wall->SetPosition({0, 10, 0});
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({0, 20, 0}, {0, -1, 0}, 100, &hit));
  EXPECT_EQ(hit.object, wall);
}

// ---- triangle meshes --------------------------------------------------------------------------

TEST_F(Bodies, BodyRestsOnATriangleMeshGround) {
  // Four corners and two triangles, both wound so that they face up, towards the falling cart.
  auto mesh = CollisionMesh::Create({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
  ASSERT_NE(mesh, nullptr);
  Object* road = engine.CreateObject("Road");
  road->AddComponent<MeshCollider>()->SetMesh(mesh);
  CallLog* roadLog = AddProbe(road);
  // A body of two boxes: each names itself when it lands on the triangles.
  Object* cart = engine.CreateObject("Cart");
  cart->SetPosition({0, 3, 0});
  Body(cart, false, true);
  Object* left = Box("Left", {-2, 0, 0}, {1, 1, 1}, false, cart);
  Object* right = Box("Right", {2, 0, 0}, {1, 1, 1}, false, cart);
  CallLog* log = AddProbe(cart);
  Step(100);
  // The cart's origin is at the middle height of its boxes, which are 1 m high, so it rests at
  // 0.5. The 2.5 m fall takes about 0.7 s of the 2 s simulated.
  EXPECT_NEAR(cart->position().y, 0.5f, 0.05f);
  // One enter for each child box, although both belong to one body and touch one collider.
  EXPECT_EQ(log->Count("CollisionEnter"), 2);
  EXPECT_EQ(roadLog->CountWith("CollisionEnter", left->GetComponent<Collider>()), 1);
  EXPECT_EQ(roadLog->CountWith("CollisionEnter", right->GetComponent<Collider>()), 1);
  RaycastHit hit;
  // At x = 3, z = 3 the ray passes beside the right box, which ends at x = 2.5, and so meets the
  // mesh.
  ASSERT_TRUE(world->Raycast({3, 5, 3}, {0, -1, 0}, 10, &hit));
  EXPECT_EQ(hit.object, road);
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
}

struct MeshCase {
  const char* name;
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  // A part of the message that has to appear, not all of it.
  const char* error;
};

class BadMeshes : public ::testing::TestWithParam<MeshCase> {};

// Create reports failure by returning null, with the reason in the string.
TEST_P(BadMeshes, AreRefusedWithAReason) {
  std::string err;
  EXPECT_EQ(CollisionMesh::Create(GetParam().vertices, GetParam().indices, &err), nullptr);
  EXPECT_NE(err.find(GetParam().error), std::string::npos) << err;
}

// An empty index list is refused just like a list of two. Indices count from 0, so with three
// vertices the last valid one is 2; the message gives the position in the list first, then the
// vertex it names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMeshes,
    ::testing::Values(MeshCase{"NoTriangles", {{0, 0, 0}}, {}, "whole triangles"},
                      MeshCase{"PartTriangle", {{0, 0, 0}, {1, 0, 0}}, {0, 1}, "whole triangles"},
                      MeshCase{"IndexOutOfRange", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3},
                               "index 2 names vertex 3 of 3"},
                      MeshCase{"NotFinite", {{0, 0, 0}, {1, std::nanf(""), 0}, {0, 0, 1}}, {0, 1, 2},
                               "vertex 1 is not finite"}),
    [](const auto& info) { return std::string(info.param.name); });

// A mesh collider is not taken into a body; the log names both the collider and the body. The ray
// runs through the inside of the triangle and must still find nothing. It passes no hit record, as
// only the yes or no matters.
TEST_F(Bodies, MeshUnderARigidbodyIsLeftOut) {
  Log::SetEcho(false);
  auto mesh = CollisionMesh::Create({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {0, 1, 2});
  Object* car = engine.CreateObject("Car");
  Body(car);
  Object* shell = engine.CreateObject("Shell", car);
  shell->AddComponent<MeshCollider>()->SetMesh(mesh);
  Step();
  Log::SetEcho(true);
  EXPECT_TRUE(Log::Contains("MeshCollider on /Car/Shell is under the Rigidbody on /Car"));
  EXPECT_FALSE(world->Raycast({0, 1, 0}, {0, -1, 0}, 5, nullptr));
}

// Uses a bare Engine, because the order matters: the objects exist before the physics module does,
// and adding the module must collect them.
TEST(PhysicsModule, AddedAfterTheSceneTakesItIn) {
  Engine engine;
  Object* ground = engine.CreateObject("Ground");
  ground->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
  Object* crate = engine.CreateObject("Crate");
  crate->SetPosition({0, 3, 0});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>();
  auto& world = engine.AddModule(std::make_unique<PhysicsWorld>(engine));
  for (int i = 0; i < 100; ++i) engine.Frame(0.02);
  // The ground's top is at 0.5 and the default box is 1 m high, so the crate rests at 1.0.
  EXPECT_NEAR(crate->position().y, 1.0f, 0.05f);
  // The ground has no Rigidbody, so it counts as a static collider and not as a body.
  EXPECT_EQ(world.bodyCount(), 1u);
  EXPECT_EQ(world.staticColliderCount(), 1u);
}

// ---- the vehicle kit's access ------------------------------------------------------------------

TEST_F(Bodies, BulletAccessForTheVehicleKit) {
  // The scene stacks what a wheel ray has to skip above what it has to find: the bus's own box
  // down to y = -0.5, the trigger from -1 to -3, then the road's top at -4.5.
  Object* bus = engine.CreateObject("Bus");
  Rigidbody* rb = Body(bus);
  Object* base = Box("Base", {0, 0, 0}, {2, 1, 6}, false, bus);
  Object* zone = Box("StopZone", {0, -2, 0}, {10, 2, 10}, true);
  Object* road = Box("Road", {0, -5, 0}, {40, 1, 40});
  Step();
  btRigidBody* chassis = rb->body();
  ASSERT_NE(chassis, nullptr);
  EXPECT_EQ(RigidbodyOf(chassis), rb);
  // Child shapes are looked up by index, and the base is the body's only one.
  EXPECT_EQ(ColliderOf(chassis, 0), base->GetComponent<Collider>());
  // A wheel ray from inside the bus down: through the zone and past the bus, onto the road.
  BulletRayHit hit;
  ASSERT_TRUE(world->ClosestNonTriggerRay(btVector3(0, 0, 0), btVector3(0, -10, 0), chassis, &hit));
  EXPECT_EQ(hit.collider, road->GetComponent<Collider>());
  EXPECT_NEAR(hit.point.y(), -4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y(), 1.0f, 1e-4f);
  EXPECT_NE(zone, nullptr);
  // The bus, the zone and the road. The base box is a part of the bus's shape and no object of its
  // own.
  EXPECT_EQ(world->bullet()->getNumCollisionObjects(), 3);

  // The same through the ready-made wheel ray caster the vehicle kit installs.
  VehicleRayCaster caster(*world, chassis);
  btVehicleRaycaster::btVehicleRaycasterResult r;
  EXPECT_NE(caster.castRay(btVector3(1, 0, 2), btVector3(1, -10, 2), r), nullptr);
  // The ray is 10 m long and hits after 4.5 m. The result is a fraction of the ray, not a
  // distance.
  EXPECT_NEAR(r.m_distFraction, 0.45f, 1e-4f);
  EXPECT_NEAR(r.m_hitPointInWorld.y(), -4.5f, 1e-3f);
  // The road ends at x = 20. A null result is how a miss is told.
  EXPECT_EQ(caster.castRay(btVector3(30, 0, 0), btVector3(30, -10, 0), r), nullptr) << "off the road";
}

}  // namespace
}  // namespace ks::test
