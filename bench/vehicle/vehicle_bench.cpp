// One fixed step of the city bus (the kit's preset on Bullet's raycast vehicle) among 400
// static buildings on a 2 km ground, driving along its street at about 10 m/s with a driver
// that steers it down the middle and brings it back to the start at the street's end.
//
//   BusFrame          a whole engine frame with exactly one fixed step: the driver, the
//                     vehicle controller, tyre effects, pause and audio components, the physics
//                     step with the vehicle's four wheel rays, and the wheels' visuals
//   BusPhysicsStep    the physics module's step alone (Bullet, the vehicle action, transforms)
//   BusBulletOnly     Bullet's own step over the same world with the vehicle action in it
//   BusParkedFrame    the same frame with the bus standing on its handbrake
//   BusModelFrame     BusFrame with the game bus's model under the bus: about 170 objects
//                     with two components each (meshes, lights, seats, doors), which a
//                     vehicle that searched its tree for wheels every step would walk
//   StreetFrameWithoutBus  the frame with no bus, for scale
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/vehicle.h"

namespace ks {
namespace {

// Holds about 10 m/s down the street x = 0, heading +z, as the game's controller would write
// the inputs every step.
class Driver : public Component {
  KS_COMPONENT(Driver, Component)

public:
  bool parked = false;
  void FixedUpdate() override {
    auto* in = GetComponent<VehicleInput>();
    auto* vc = GetComponent<VehicleController>();
    Object& o = object();
    if (parked) {
      in->forward = 0;
      in->handbrake = 1;
      return;
    }
    if (o.position().z > 350) {
      GetComponent<Rigidbody>()->Teleport({0, 0.02f, -350}, Quat(1, 0, 0, 0));
      return;
    }
    in->forward = std::clamp((10 - vc->forwardSpeed) * 0.5f + 0.3f, 0.0f, 1.0f);
    in->steering = std::clamp(-o.position().x * 0.3f - o.forward().x * 2.0f, -1.0f, 1.0f);
  }
};
void Driver::Reflect(ClassBuilder<Driver>& c) { c.Order(50); }
KS_DEFINE_COMPONENT(Driver)

// Stands in for the renderers and the game's parts on the bus's model: no callbacks.
class ModelPart : public Component {
  KS_COMPONENT(ModelPart, Component)
};
void ModelPart::Reflect(ClassBuilder<ModelPart>&) {}
KS_DEFINE_COMPONENT(ModelPart)
class ModelTrim : public ModelPart {
  KS_COMPONENT(ModelTrim, ModelPart)
};
void ModelTrim::Reflect(ClassBuilder<ModelTrim>&) {}
KS_DEFINE_COMPONENT(ModelTrim)

// The game bus's model, in shape: 12 groups of 14 parts, each with two components.
void AddModel(Engine& e, Object& bus) {
  Object* model = e.CreateObject("Model", &bus);
  for (int g = 0; g < 12; ++g) {
    Object* group = e.CreateObject("Group", model);
    for (int p = 0; p < 14; ++p) {
      Object* part = e.CreateObject("Part", group);
      part->AddComponent<ModelPart>();
      part->AddComponent<ModelTrim>();
    }
  }
}

Object* Box(Engine& e, const char* name, const Vec3& at, const Vec3& size) {
  Object* o = e.CreateObject(name);
  o->SetPosition(at);
  o->AddComponent<BoxCollider>()->SetSize(size);
  return o;
}

struct Street {
  Engine engine;
  PhysicsWorld* world = &engine.AddModule(std::make_unique<PhysicsWorld>(engine));
  Object* bus = nullptr;

  explicit Street(bool parked, bool withBus = true, bool withModel = false) {
    Box(engine, "Terrain", {0, -0.5f, 0}, {2000, 1, 2000});
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        const float h = 10 + float((i * 7 + j * 13) % 30);
        Box(engine, "Building", {i * 40.0f - 380, h / 2, j * 40.0f - 380}, {20, h, 20});
      }
    if (!withBus) return;
    bus = engine.CreateObject("PlayerBus");
    bus->SetPosition({0, 0.05f, -300});
    BuildCityBus(*bus);
    if (withModel) AddModel(engine, *bus);
    bus->AddComponent<Driver>()->parked = parked;
    for (int i = 0; i < 250; ++i) engine.Frame(0.02);  // settle; the bus gets going
  }
};

void BusFrame(benchmark::State& state) {
  Street s(false);
  for (auto _ : state) s.engine.Frame(0.02);
  auto* vc = s.bus->GetComponent<VehicleController>();
  state.counters["speed"] = vc->speed;
  state.counters["grounded"] = vc->groundedWheels;
}
BENCHMARK(BusFrame)->Unit(benchmark::kMicrosecond);

void BusPhysicsStep(benchmark::State& state) {
  Street s(false);
  for (auto _ : state) s.world->OnFixedStep(s.engine);
}
BENCHMARK(BusPhysicsStep)->Unit(benchmark::kMicrosecond);

void BusBulletOnly(benchmark::State& state) {
  Street s(false);
  for (auto _ : state) s.world->bullet()->stepSimulation(0.02f, 1, 0.02f);
}
BENCHMARK(BusBulletOnly)->Unit(benchmark::kMicrosecond);

void BusParkedFrame(benchmark::State& state) {
  Street s(true);
  for (auto _ : state) s.engine.Frame(0.02);
}
BENCHMARK(BusParkedFrame)->Unit(benchmark::kMicrosecond);

void BusModelFrame(benchmark::State& state) {
  Street s(false, true, true);
  for (auto _ : state) s.engine.Frame(0.02);
  state.counters["objects"] = double(s.engine.objectCount());
}
BENCHMARK(BusModelFrame)->Unit(benchmark::kMicrosecond);

// For scale: the same frame without the bus (the engine's own cost of a frame over 401 objects).
void StreetFrameWithoutBus(benchmark::State& state) {
  Street s(false, false);
  for (auto _ : state) s.engine.Frame(0.02);
}
BENCHMARK(StreetFrameWithoutBus)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ks
