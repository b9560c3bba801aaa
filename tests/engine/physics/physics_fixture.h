// A world with the physics module, helpers that build colliders and bodies, and a probe
// component that records every trigger and collision callback it receives.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace ks::test {

struct Call {
  std::string kind;  // "TriggerEnter", "CollisionStay", ...
  Collider* other = nullptr;  // may be gone by the time the test reads it
  std::string otherName;
  uint64_t step = 0;
  Collision collision;  // collision callbacks only
};

// What one probe heard; owned by the test, so it outlives a destroyed probe.
struct CallLog {
  std::vector<Call> calls;
  // Runs after a call is recorded; lets a test change the world from inside a callback.
  std::function<void(const Call&)> then;

  int Count(const std::string& kind) const;
  int CountWith(const std::string& kind, const Collider* other) const;
  const Call* First(const std::string& kind) const;
  std::vector<uint64_t> Steps(const std::string& kind) const;
};

class Probe : public Component {
  KS_COMPONENT(Probe, Component)

public:
  CallLog* log = nullptr;

  void OnTriggerEnter(Collider& o) override { Record("TriggerEnter", o, nullptr); }
  void OnTriggerStay(Collider& o) override { Record("TriggerStay", o, nullptr); }
  void OnTriggerExit(Collider& o) override { Record("TriggerExit", o, nullptr); }
  void OnCollisionEnter(const Collision& c) override { Record("CollisionEnter", *c.collider, &c); }
  void OnCollisionStay(const Collision& c) override { Record("CollisionStay", *c.collider, &c); }
  void OnCollisionExit(const Collision& c) override { Record("CollisionExit", *c.collider, &c); }

private:
  void Record(const char* kind, Collider& other, const Collision* c);
};

class PhysicsTest : public ::testing::Test {
protected:
  PhysicsTest();

  // One frame of 20 ms: exactly one fixed step.
  void Step(int frames = 1);
  uint64_t steps() const { return world->stepCount(); }

  Object* Box(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false,
              Object* parent = nullptr);
  Object* Sphere(const std::string& name, const Vec3& position, float radius, Object* parent = nullptr);
  Rigidbody* Body(Object* o, bool kinematic = false, bool gravity = false, float mass = 1);
  CallLog* AddProbe(Object* o, bool enabled = true);

  std::deque<CallLog> logs;  // declared before the engine: the engine's objects go first
  Engine engine;
  PhysicsWorld* world;
};

}  // namespace ks::test
