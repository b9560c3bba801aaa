/*
 * Backs the physics tests with one engine whose physics module does the simulating, plus helpers
 * that fill the scene. Collision and trigger callbacks reach a probe, which turns them into
 * entries of a log held by the fixture. Tests then step the engine and query that log by kind,
 * collider or step number.
 */
#include "tests/engine/physics/physics_fixture.h"

#include "tests/engine/physics/box_part.h"

namespace ks::test {

void Probe::Reflect(ClassBuilder<Probe>&) {}
KS_DEFINE_COMPONENT(Probe)

void Probe::Record(const char* kind, Collider& other, const Collision* c) {
  Call call;
  call.kind = kind;
  call.other = &other;
  // Copied now because the name can't be read through the pointer once the object is destroyed.
  call.otherName = other.gameObject()->name();
  call.step = engine().module<PhysicsWorld>()->stepCount();
  if (c) call.collision = *c;
  // A probe without a log drops the callback.
  if (!log) return;
  log->calls.push_back(call);
  // The reference points into the vector, so it holds until the next call is recorded in this log.
  if (log->then) log->then(log->calls.back());
}

int CallLog::Count(const std::string& kind) const {
  int n = 0;
  for (const Call& c : calls) n += c.kind == kind;
  return n;
}

int CallLog::CountWith(const std::string& kind, const Collider* other) const {
  int n = 0;
  for (const Call& c : calls) n += c.kind == kind && c.other == other;
  return n;
}

const Call* CallLog::First(const std::string& kind) const {
  for (const Call& c : calls)
    if (c.kind == kind) return &c;
  return nullptr;
}

std::vector<uint64_t> CallLog::Steps(const std::string& kind) const {
  std::vector<uint64_t> out;
  for (const Call& c : calls)
    if (c.kind == kind) out.push_back(c.step);
  return out;
}

PhysicsTest::PhysicsTest() : world(&engine.AddModule(std::make_unique<PhysicsWorld>(engine))) {}

void PhysicsTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine.Frame(0.02);
}

Object* PhysicsTest::Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger,
                         Object* parent) {
  // Qualified because the member of the same name hides the free function.
  return test::Box(engine, name, position, size, trigger, parent);
}

Object* PhysicsTest::Sphere(const std::string& name, const Vec3& position, float radius, Object* parent) {
  Object* o = engine.CreateObject(name, parent);
  // With a parent, the position is read in the parent's space.
  if (parent)
    o->SetLocalPosition(position);
  else
    o->SetPosition(position);
  o->AddComponent<SphereCollider>()->SetRadius(radius);
  return o;
}

Rigidbody* PhysicsTest::Body(Object* o, bool kinematic, bool gravity, float mass) {
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetIsKinematic(kinematic);
  rb->SetUseGravity(gravity);
  rb->SetMass(mass);
  return rb;
}

CallLog* PhysicsTest::AddProbe(Object* o, bool enabled) {
  auto* p = o->AddComponent<Probe>();
  p->SetEnabled(enabled);
  // A deque keeps earlier elements in place when it grows at the end, so pointers already handed
  // out stay valid.
  p->log = &logs.emplace_back();
  return p->log;
}

}  // namespace ks::test
