// One fixed step of a city-sized world (target: under 0.3 ms median on a desktop core): a
// 13,500 kg bus made of four boxes driving up and down a street through 25 stop zones, 400
// static buildings on a grid, 50 static trigger zones, and 20 kinematic traffic cars, each with
// a trigger in front, moved along the cross streets every step like a path tween.
//
//   CityFrame         a whole engine frame with exactly one fixed step (the driver's fixed
//                     update, the physics step with transforms in and out, contact events)
//   CityPhysicsStep   the physics module's step alone
//   CityRaycast       one downward ray from the bus (the flight engine's landing check)
//   CityBulletOnly    Bullet's own step over the same world, for scale
//   CitySync          taking the cars' moves into Bullet
//   StillCitySync     taking in what moved when nothing did, among 6,000 static colliders and
//                     100 sleeping bodies (what a ray cast from game code pays first)
//   StillCityRaycast  one ray in that world
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/physics.h"

namespace ks {
namespace {

// Holds the bus at about 10 m/s along x, turning back at the ends of its street.
class Driver : public Component {
  KS_COMPONENT(Driver, Component)

public:
  float direction = 1;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    const float x = object().position().x;
    if (x > 300) direction = -1;
    if (x < -300) direction = 1;
    const Vec3 v = rb->velocity();
    rb->AddForce({(10 * direction - v.x) * 2, 0, -v.z * 2}, ForceMode::Acceleration);
  }
};
void Driver::Reflect(ClassBuilder<Driver>&) {}
KS_DEFINE_COMPONENT(Driver)

// Counts the events, so the benchmark shows the contact traffic it carries.
class Counter : public Component {
  KS_COMPONENT(Counter, Component)

public:
  static inline long events = 0;
  void OnTriggerEnter(Collider&) override { ++events; }
  void OnTriggerStay(Collider&) override { ++events; }
  void OnTriggerExit(Collider&) override { ++events; }
  void OnCollisionStay(const Collision&) override { ++events; }
};
void Counter::Reflect(ClassBuilder<Counter>&) {}
KS_DEFINE_COMPONENT(Counter)

struct City {
  Engine engine;
  PhysicsWorld* world = &engine.AddModule(std::make_unique<PhysicsWorld>(engine));
  Object* bus = nullptr;
  std::vector<Object*> cars;

  static Object* Box(Engine& e, const char* name, const Vec3& at, const Vec3& size, bool trigger, Object* parent) {
    Object* o = e.CreateObject(name, parent);
    if (parent)
      o->SetLocalPosition(at);
    else
      o->SetPosition(at);
    auto* b = o->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return o;
  }

  City() {
    Box(engine, "Terrain", {0, -0.5f, 0}, {2000, 1, 2000}, false, nullptr);
    // 20 x 20 blocks of 20 m with 20 m streets between them (streets along z = 0, ±40, ...).
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        const float h = 10 + float((i * 7 + j * 13) % 30);
        Object* b = Box(engine, "Building", {i * 40.0f - 380, h / 2, j * 40.0f - 380}, {20, h, 20}, false, nullptr);
        b->SetTag("Building");
      }
    for (int k = 0; k < 25; ++k) {  // stops along the bus's street
      Object* z = Box(engine, "Stop", {-300 + k * 25.0f, 2, 0}, {8, 4, 8}, true, nullptr);
      z->AddComponent<Counter>();
    }
    for (int k = 0; k < 25; ++k)  // zones on the cross streets
      Box(engine, "Zone", {k * 40.0f - 500 + 20, 2, 200 + (k % 5) * 40.0f}, {10, 4, 10}, true, nullptr);

    bus = engine.CreateObject("PlayerBus");
    bus->SetTag("Player");
    bus->SetPosition({-250, 0.05f, 0});
    auto* rb = bus->AddComponent<Rigidbody>();
    rb->SetMass(13500);
    rb->SetCenterOfMass({0, 1, 0});
    Box(engine, "Collider", {0, 1.9f, 0}, {2.5f, 2.6f, 12}, false, bus);
    Box(engine, "BusBase", {0, 0.3f, 0}, {2.4f, 0.6f, 11}, false, bus)->SetTag("BusBase");
    Box(engine, "FrontBumper", {0, 0.6f, 6.1f}, {2.5f, 0.6f, 0.2f}, false, bus);
    Box(engine, "RearBumper", {0, 0.6f, -6.1f}, {2.5f, 0.6f, 0.2f}, false, bus);
    bus->SetEulerAngles({0, 90, 0});  // along +x
    bus->AddComponent<Driver>();
    bus->AddComponent<Counter>();

    for (int k = 0; k < 20; ++k) {  // traffic on the streets x = -360 + 40 k, heading +z
      Object* car = engine.CreateObject("Car");
      car->SetPosition({-360 + 40.0f * k, 0.8f, -300 + 13.0f * k});
      car->AddComponent<Rigidbody>()->SetIsKinematic(true);
      Box(engine, "Body", {0, 0, 0}, {2, 1.5f, 4}, false, car);
      Box(engine, "CarBack", {0, 0, -2.2f}, {2, 1, 0.4f}, false, car)->SetTag("CarBack");
      Box(engine, "Sensor", {0, 0, 4}, {2, 1, 3}, true, car)->AddComponent<Counter>();
      cars.push_back(car);
    }
    for (int i = 0; i < 100; ++i) Frame();  // settle; the bus gets going
  }

  void MoveCars() {
    for (Object* car : cars) {
      Vec3 p = car->position();
      p.z = p.z > 380 ? -380 : p.z + 8 * 0.02f;  // 8 m/s
      car->SetPosition(p);
    }
  }

  void Frame() {
    MoveCars();
    engine.Frame(0.02);
  }
};

void CityFrame(benchmark::State& state) {
  City city;
  const long before = Counter::events;
  for (auto _ : state) city.Frame();
  state.counters["events/step"] = benchmark::Counter(double(Counter::events - before) / double(state.iterations()));
  state.counters["pairs"] = double(city.world->contactPairCount());
  state.counters["busX"] = city.bus->position().x;
}
BENCHMARK(CityFrame)->Unit(benchmark::kMicrosecond);

void CityPhysicsStep(benchmark::State& state) {
  City city;
  for (auto _ : state) {
    city.MoveCars();
    city.world->OnFixedStep(city.engine);
  }
}
BENCHMARK(CityPhysicsStep)->Unit(benchmark::kMicrosecond);

void CityRaycast(benchmark::State& state) {
  City city;
  RaycastHit hit;
  for (auto _ : state) {
    benchmark::DoNotOptimize(city.world->Raycast(city.bus->position(), {0, -1, 0}, 100, &hit));
  }
}
BENCHMARK(CityRaycast)->Unit(benchmark::kMicrosecond);

// For scale: Bullet's own step over the same world, with nothing moved by code.
void CityBulletOnly(benchmark::State& state) {
  City city;
  for (auto _ : state) city.world->bullet()->stepSimulation(0.02f, 1, 0.02f);
}
BENCHMARK(CityBulletOnly)->Unit(benchmark::kMicrosecond);

// Taking the cars' moves into Bullet (what a step does before Bullet runs).
void CitySync(benchmark::State& state) {
  City city;
  for (auto _ : state) {
    city.MoveCars();
    city.world->SyncTransforms();
  }
}
BENCHMARK(CitySync)->Unit(benchmark::kMicrosecond);

// Level-sized static geometry: 6,000 static boxes under a few hundred block objects, and 100
// crates that have gone to sleep on the ground. Nothing moves.
struct StillCity {
  Engine engine;
  PhysicsWorld* world = &engine.AddModule(std::make_unique<PhysicsWorld>(engine));

  StillCity() {
    Object* ground = engine.CreateObject("Terrain");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
    for (int b = 0; b < 300; ++b) {
      Object* block = engine.CreateObject("Block");
      block->SetPosition({float(b % 20) * 40 - 400, 0, float(b / 20) * 40 - 400});
      for (int k = 0; k < 20; ++k) {
        Object* part = engine.CreateObject("Kerb", block);
        part->SetLocalPosition({float(k % 5) * 4, 0.5f, float(k / 5) * 4});
        part->AddComponent<BoxCollider>()->SetSize({3, 1, 3});
      }
    }
    for (int i = 0; i < 100; ++i) {
      Object* crate = engine.CreateObject("Crate");
      crate->SetPosition({float(i) * 3 - 150, 0.5f, 10});
      crate->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
      crate->AddComponent<Rigidbody>()->SetMass(20);
    }
    for (int i = 0; i < 200; ++i) engine.Frame(0.02);  // settle; the crates fall asleep
  }
};

void StillCitySync(benchmark::State& state) {
  StillCity city;
  for (auto _ : state) city.world->SyncTransforms();
  state.counters["statics"] = double(city.world->staticColliderCount());
  state.counters["bodies"] = double(city.world->bodyCount());
}
BENCHMARK(StillCitySync);

void StillCityRaycast(benchmark::State& state) {
  StillCity city;
  RaycastHit hit;
  for (auto _ : state) benchmark::DoNotOptimize(city.world->Raycast({1, 50, 11}, {0, -1, 0}, 100, &hit));
}
BENCHMARK(StillCityRaycast);

}  // namespace
}  // namespace ks
