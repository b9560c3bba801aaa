// Navigation costs on a city-sized grid: 10 x 10 blocks of 80 m with 12 m roads (932 m
// square). Budget: a path query under 0.1 ms. Each benchmark repeats and reports the
// median of its repetitions.
#include <benchmark/benchmark.h>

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

}  // namespace
