// Navigation costs on a city-sized grid: 10 x 10 blocks of 80 m with 12 m roads (932 m
// square). Budget: a path query under 0.1 ms. Each benchmark repeats and reports the
// median of its repetitions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh.h"
#include "tests/engine/nav/nav_test_world.h"

namespace {

using ks::NavMesh;
using ks::Vec3;

const ks::navtest::City kCity{10, 80, 12};

const NavMesh& CityMesh() {
  static const std::unique_ptr<NavMesh> mesh = [] {
    std::string error;
    auto m = NavMesh::Build(kCity.Geometry(), ks::NavBuildSettings{}, &error);
    if (!m) std::abort();
    return m;
  }();
  return *mesh;
}

// A point somewhere along a road: a random road line, a random place along it.
Vec3 RoadPoint(std::mt19937& rng) {
  std::uniform_int_distribution<int> road(0, kCity.blocks);
  std::uniform_real_distribution<float> along(kCity.road, kCity.Size() - kCity.road);
  const float line = kCity.Road(road(rng));
  return (rng() & 1) ? Vec3(line, 0, along(rng)) : Vec3(along(rng), 0, line);
}

void BM_PathQueryRandomRoads(benchmark::State& state) {
  const NavMesh& mesh = CityMesh();
  std::mt19937 rng(42);
  std::vector<std::pair<Vec3, Vec3>> pairs;
  for (int i = 0; i < 256; ++i) pairs.emplace_back(RoadPoint(rng), RoadPoint(rng));
  NavMesh::Path path;
  std::size_t i = 0, corners = 0;
  for (auto _ : state) {
    const auto& [from, to] = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(mesh.CalculatePath(from, to, &path));
    corners += path.corners.size();
  }
  state.counters["corners"] = benchmark::Counter(double(corners), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PathQueryRandomRoads)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The longest trip: one corner of the city to the opposite one.
void BM_PathQueryCornerToCorner(benchmark::State& state) {
  const NavMesh& mesh = CityMesh();
  const Vec3 from{kCity.Road(0), 0, kCity.Road(0)}, to{kCity.Road(kCity.blocks), 0, kCity.Road(kCity.blocks)};
  NavMesh::Path path;
  for (auto _ : state) benchmark::DoNotOptimize(mesh.CalculatePath(from, to, &path));
  state.counters["corners"] = double(path.corners.size());
  state.counters["metres"] = path.Length();
}
BENCHMARK(BM_PathQueryCornerToCorner)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SamplePosition(benchmark::State& state) {
  const NavMesh& mesh = CityMesh();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> any(0, kCity.Size());
  Vec3 out;
  for (auto _ : state) benchmark::DoNotOptimize(mesh.SamplePosition({any(rng), 1, any(rng)}, 2, &out));
}
BENCHMARK(BM_SamplePosition)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The fallback when no baked file ships: bake the whole city at load time.
void BM_BuildCity(benchmark::State& state) {
  const ks::NavGeometry geometry = kCity.Geometry();
  int polys = 0, tiles = 0;
  for (auto _ : state) {
    std::string error;
    auto mesh = NavMesh::Build(geometry, ks::NavBuildSettings{}, &error);
    polys = mesh->PolygonCount();
    tiles = mesh->TileCount();
  }
  state.counters["polygons"] = polys;
  state.counters["tiles"] = tiles;
}
BENCHMARK(BM_BuildCity)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// The primary path at run time: read a baked city.
void BM_LoadBakedCity(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = CityMesh().Serialize();
  for (auto _ : state) {
    std::string error;
    benchmark::DoNotOptimize(NavMesh::Deserialize(bytes, &error));
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadBakedCity)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One frame of pedestrians walking loops between random road points.
void BM_CrowdUpdate(benchmark::State& state) {
  const NavMesh& mesh = CityMesh();
  std::string error;
  auto crowd = ks::NavCrowd::Create(mesh, &error);
  std::mt19937 rng(9);
  std::vector<int> ids;
  ks::NavCrowd::AgentParams params;
  params.speed = 1.5f;
  for (int i = 0; i < int(state.range(0)); ++i) {
    const Vec3 at = RoadPoint(rng);
    const int id = crowd->AddAgent(at, params);
    std::uniform_real_distribution<float> near(-40, 40);
    crowd->SetDestination(id, at + Vec3(near(rng), 0, near(rng)));
    ids.push_back(id);
  }
  for (auto _ : state) {
    crowd->Update(1.0f / 60.0f);
    for (int id : ids) {
      if (crowd->RemainingDistance(id) == 0) {
        std::uniform_real_distribution<float> near(-40, 40);
        crowd->SetDestination(id, crowd->Position(id) + Vec3(near(rng), 0, near(rng)));
      }
    }
  }
}
BENCHMARK(BM_CrowdUpdate)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Pedestrians as a level has them: a handful on loops of their own, far from each other,
// stepped at the physics rate. Nobody is near anybody, so no velocity sampling is needed.
void BM_CrowdSparseWalkers(benchmark::State& state) {
  const NavMesh& mesh = CityMesh();
  std::string error;
  auto crowd = ks::NavCrowd::Create(mesh, ks::NavCrowd::Settings{256, 2.0f}, &error);
  ks::NavCrowd::AgentParams params;
  params.radius = 0.3f;
  params.height = 1.8f;
  params.speed = 1.4f;
  struct Walker {
    int id;
    Vec3 a, b;
    bool toB = true;
  };
  std::vector<Walker> walkers;
  for (int i = 0; i < int(state.range(0)); ++i) {
    // Each on its own road crossing, walking one block side and back.
    const Vec3 a{kCity.Road(i % 5 * 2), 0, kCity.Road(i / 5 * 2)};
    const Vec3 b = a + Vec3(kCity.block * 0.5f, 0, 0);
    walkers.push_back({crowd->AddAgent(a, params), a, b});
    crowd->SetDestination(walkers.back().id, b);
  }
  for (auto _ : state) {
    crowd->Update(1.0f / 50.0f);
    for (Walker& w : walkers) {
      if (crowd->RemainingDistance(w.id) != 0) continue;
      w.toB = !w.toB;
      crowd->SetDestination(w.id, w.toB ? w.b : w.a);
    }
  }
}
BENCHMARK(BM_CrowdSparseWalkers)->Arg(6)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The other extreme: agents from all sides of a crossing walking through its middle to the
// far side and back, so each has others in range and samples its way past them.
void BM_CrowdMeeting(benchmark::State& state) {
  const NavMesh& mesh = CityMesh();
  std::string error;
  auto crowd = ks::NavCrowd::Create(mesh, &error);
  const Vec3 centre{kCity.Road(5), 0, kCity.Road(5)};
  const int n = int(state.range(0));
  std::vector<int> ids;
  std::vector<Vec3> side;  // where each one stands off the crossing now
  for (int i = 0; i < n; ++i) {
    const float angle = 6.2831853f * float(i) / float(n);
    const Vec3 out = centre + 5.5f * Vec3(std::cos(angle), 0, std::sin(angle));
    ids.push_back(crowd->AddAgent(out, {}));
    side.push_back(out);
    crowd->SetDestination(ids.back(), 2.0f * centre - out);
  }
  int turn = 0;
  for (auto _ : state) {
    crowd->Update(1.0f / 50.0f);
    if (++turn % 250 == 0) {  // every 5 s, across again
      for (int i = 0; i < n; ++i) {
        side[std::size_t(i)] = 2.0f * centre - side[std::size_t(i)];
        crowd->SetDestination(ids[std::size_t(i)], 2.0f * centre - side[std::size_t(i)]);
      }
    }
  }
}
BENCHMARK(BM_CrowdMeeting)->Arg(8)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
