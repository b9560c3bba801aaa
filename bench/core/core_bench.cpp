// Costs of the core that every frame of the game pays: the frame loop over many components,
// pending scheduled calls, copying a prefab, switching scenes, and transforms (moving a deep
// tree and reading parts of it, reading what did not move, placing children in world space).
//   frame with 10,000 updating objects: budget 0.5 ms
//   frame with 10,000 pending scheduled calls, none due: budget 0.1 ms (compare with the same
//   frame without calls)
// Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace ks {
namespace {

// An ordinary game component: reads time and moves its object a little every frame.
class Spinner : public Component {
  KS_COMPONENT(Spinner, Component)

public:
  float Speed = 1;
  Ref<Object> Target;
  int calls = 0;
  void Update() override {
    ++calls;
    Speed = Speed * 0.999f + engine().time().deltaTime();
  }
  void Ping() { ++calls; }
};
void Spinner::Reflect(ClassBuilder<Spinner>& c) {
  c.Field("Speed", &Spinner::Speed).Field("Target", &Spinner::Target).Op("Ping", &Spinner::Ping);
}
KS_DEFINE_COMPONENT(Spinner)

// A component that overrides nothing: only the engine's own cost is left.
class Idle : public Component {
  KS_COMPONENT(Idle, Component)

public:
  void Ping() {}
};
void Idle::Reflect(ClassBuilder<Idle>& c) { c.Op("Ping", &Idle::Ping); }
KS_DEFINE_COMPONENT(Idle)

constexpr double kFrame = 1.0 / 60;

void BM_FrameUpdatingObjects(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  const int n = int(state.range(0));
  for (int i = 0; i < n; ++i) engine.CreateObject("O")->AddComponent<Spinner>();
  engine.Frame(kFrame);
  for (auto _ : state) engine.Frame(kFrame);
  state.counters["objects"] = n;
}
BENCHMARK(BM_FrameUpdatingObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FramePendingCalls(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  // 100 components with 100 calls each, due long after the benchmark's game time ends
  // (a million frames are under five hours).
  const int calls = int(state.range(0));
  std::vector<Idle*> owners;
  for (int i = 0; i < 100; ++i) owners.push_back(engine.CreateObject("O")->AddComponent<Idle>());
  for (int i = 0; i < calls; ++i) owners[std::size_t(i % 100)]->Invoke("Ping", 1e7f + float(i));
  engine.Frame(kFrame);
  for (auto _ : state) engine.Frame(kFrame);
  state.counters["pending"] = double(engine.scheduler().size());
}
BENCHMARK(BM_FramePendingCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same 100 components with no calls: what the calls above add is the difference.
void BM_FrameNoCalls(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  for (int i = 0; i < 100; ++i) engine.CreateObject("O")->AddComponent<Idle>();
  for (auto _ : state) engine.Frame(kFrame);
}
BENCHMARK(BM_FrameNoCalls)->Unit(benchmark::kMicrosecond);

// Root, 7 children, 6 grandchildren each: 50 objects, each with a component pointing at its
// parent (inside the tree) and at one object outside it.
std::unique_ptr<Object> MakePrefab(Object* outside) {
  auto root = std::make_unique<Object>("Bus");
  root->AddComponent<Spinner>()->Target = outside;
  for (int i = 0; i < 7; ++i) {
    Object* c = root->AddChild(std::make_unique<Object>("Part"));
    c->AddComponent<Spinner>()->Target = root.get();
    for (int j = 0; j < 6; ++j) {
      Object* g = c->AddChild(std::make_unique<Object>("Bolt"));
      auto* s = g->AddComponent<Spinner>();
      s->Target = c;
      s->Speed = float(j);
    }
  }
  return root;
}

void BM_InstantiatePrefab50(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  Object* outside = engine.CreateObject("Depot");
  std::unique_ptr<Object> prefab = MakePrefab(outside);
  std::vector<Object*> made;
  for (auto _ : state) {
    made.push_back(engine.Instantiate(*prefab));
    if (made.size() == 200) {
      state.PauseTiming();
      for (Object* o : made) engine.Destroy(o);
      engine.Frame(kFrame);
      made.clear();
      state.ResumeTiming();
    }
  }
  state.counters["objects"] = 50;
}
BENCHMARK(BM_InstantiatePrefab50)->Unit(benchmark::kMicrosecond);

// A prefab copied, started and destroyed again within a world of 10,000 updating objects
// (a bus stop's passengers, say): the frame's cost with that churn.
void BM_FrameWithPrefabChurn(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  for (int i = 0; i < 10000; ++i) engine.CreateObject("O")->AddComponent<Spinner>();
  Object* outside = engine.CreateObject("Depot");
  std::unique_ptr<Object> prefab = MakePrefab(outside);
  engine.Frame(kFrame);
  for (auto _ : state) {
    Object* o = engine.Instantiate(*prefab);
    engine.Frame(kFrame);
    engine.Destroy(o);
    engine.Frame(kFrame);
  }
  state.SetLabel("two frames per iteration");
}
BENCHMARK(BM_FrameWithPrefabChurn)->Unit(benchmark::kMicrosecond);

// Switching between two scenes of `n` roots with a component each.
void BM_SceneSwitch(benchmark::State& state) {
  Log::SetEcho(false);
  Engine engine;
  const int n = int(state.range(0));
  engine.scenes().SetReader([n](const std::string& name, std::string&) {
    auto t = std::make_unique<SceneTemplate>();
    for (int i = 0; i < n; ++i) {
      auto o = std::make_unique<Object>(name + "Block");
      o->AddComponent<Spinner>();
      t->roots.push_back(std::move(o));
    }
    return t;
  });
  engine.scenes().LoadNow("A", nullptr);
  engine.scenes().LoadNow("B", nullptr);
  bool toA = true;
  for (auto _ : state) {
    engine.scenes().LoadNow(toA ? "A" : "B", nullptr);
    toA = !toA;
  }
  state.counters["roots"] = n;
}
BENCHMARK(BM_SceneSwitch)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- transforms ---------------------------------------------------------------------------------

// A vehicle-like tree: a root with 8 parts, each with 3 levels of 4 children below (680
// objects), of which the game reads a few leaves every frame (wheels, a seat, a camera mount).
struct Vehicle {
  Engine engine;
  Object* root = nullptr;
  std::vector<Object*> read;  // what is read every frame
  std::vector<Object*> leaves;

  Vehicle() {
    Log::SetEcho(false);
    root = engine.CreateObject("Bus");
    for (int i = 0; i < 8; ++i) {
      Object* part = engine.CreateObject("Part", root);
      part->SetLocalPosition({float(i) - 4, 1, 0});
      part->SetLocalEulerAngles({0, float(i) * 10, 0});
      Grow(part, 3);
    }
    for (std::size_t i = 0; i < leaves.size(); i += leaves.size() / 6) read.push_back(leaves[i]);
  }
  void Grow(Object* o, int depth) {
    if (depth == 0) {
      leaves.push_back(o);
      return;
    }
    for (int k = 0; k < 4; ++k) {
      Object* c = engine.CreateObject("Bit", o);
      c->SetLocalPosition({0.1f * float(k), 0.2f, 0});
      c->SetLocalScale({1, 1.01f, 1});
      Grow(c, depth - 1);
    }
  }
};

// The root moved (as the physics step does with a body), then a few leaves read: world values
// are worked out for what is read, and the move only visits what was read since.
void BM_MoveTreeReadFewLeaves(benchmark::State& state) {
  Vehicle v;
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;
    v.root->SetPositionAndRotation({x, 0, 0}, EulerToQuat({0, x, 0}));
    for (Object* o : v.read) {
      benchmark::DoNotOptimize(o->position());
      benchmark::DoNotOptimize(o->rotation());
    }
  }
  state.counters["objects"] = double(v.engine.objectCount());
}
BENCHMARK(BM_MoveTreeReadFewLeaves);

// The same with every leaf read each time (a renderer drawing the whole vehicle).
void BM_MoveTreeReadAllLeaves(benchmark::State& state) {
  Vehicle v;
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;
    v.root->SetPositionAndRotation({x, 0, 0}, EulerToQuat({0, x, 0}));
    for (Object* o : v.leaves) benchmark::DoNotOptimize(o->localToWorld());
  }
  state.counters["leaves"] = double(v.leaves.size());
}
BENCHMARK(BM_MoveTreeReadAllLeaves)->Unit(benchmark::kMicrosecond);

// Reading world values of deep objects that did not move (city geometry, a parked bus).
void BM_ReadUnmovedLeaves(benchmark::State& state) {
  Vehicle v;
  for (auto _ : state)
    for (Object* o : v.leaves) {
      benchmark::DoNotOptimize(o->rotation());
      benchmark::DoNotOptimize(o->position());
      benchmark::DoNotOptimize(o->lossyScale());
    }
  state.counters["leaves"] = double(v.leaves.size());
}
BENCHMARK(BM_ReadUnmovedLeaves)->Unit(benchmark::kMicrosecond);

// Placing children of a still parent in world space (wheels under a parked body, a tween on a
// child): the parent's inverse is worked out once.
void BM_SetWorldPoseOfChildren(benchmark::State& state) {
  Vehicle v;
  Object* part = v.root->GetChild(0);
  std::vector<Object*> kids = part->Children();
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (Object* k : kids) k->SetPositionAndRotation({t, 1, 0}, EulerToQuat({0, t, 0}));
  }
  state.counters["children"] = double(kids.size());
}
BENCHMARK(BM_SetWorldPoseOfChildren);

}  // namespace
}  // namespace ks
