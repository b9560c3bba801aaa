// ks_bake_level0: bakes the navigation mesh of the city in scenes/Level0.scene.json.
//   ks_bake_level0 [--data-root DIR] [--out FILE] [--quiet]
// It runs the scene's "city" entry through the generator, collects the walkable roads,
// pavements and forecourts and the obstacle buildings, bakes them with the city's settings
// and writes DIR/assets/nav/Level0.navmesh (or FILE). Run it again whenever the city's
// description changes; a test compares the shipped file with a fresh bake.
// Exit status 0 on success, 1 on a failure, 2 on bad usage.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/nav/nav_mesh.h"
#include "scenes/generators/city_nav.h"
#include "scenes/generators/register.h"
#include "scenes/generators/scene_entry.h"

#ifndef KS_SOURCE_DATA_DIR
#define KS_SOURCE_DATA_DIR "."
#endif

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path root = KS_SOURCE_DATA_DIR, out;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--data-root" && i + 1 < argc) {
      root = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "usage: ks_bake_level0 [--data-root DIR] [--out FILE] [--quiet]\n");
      return 2;
    }
  }
  if (out.empty()) out = root / "assets" / "nav" / "Level0.navmesh";

  ks::RegisterSceneGenerators();
  std::string error;
  nlohmann::json entry;
  if (!ks::gen::FindGeneratorEntry(root / "scenes" / "Level0.scene.json", "city", entry, error)) {
    std::fprintf(stderr, "ks_bake_level0: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<ks::Object> city = ks::gen::GenerateEntry(entry, error);
  ks::NavGeometry geometry;
  if (!city || !ks::gen::CollectNavGeometry(*city, geometry, error)) {
    std::fprintf(stderr, "ks_bake_level0: the city of Level0: %s\n", error.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  auto mesh = ks::NavMesh::Build(geometry, ks::gen::CityNavSettings(), &error);
  if (!mesh) {
    std::fprintf(stderr, "ks_bake_level0: bake failed: %s\n", error.c_str());
    return 1;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  if (!mesh->Save(out, &error)) {
    std::fprintf(stderr, "ks_bake_level0: %s\n", error.c_str());
    return 1;
  }
  if (!quiet)
    std::printf("ks_bake_level0: %s: %d triangles, %zu obstacles -> %d tiles, %d polygons, %zu bytes in %.0f ms\n",
                out.string().c_str(), geometry.TriangleCount(), geometry.obstacles.size(), mesh->TileCount(),
                mesh->PolygonCount(), std::size_t(fs::file_size(out, ec)), ms);
  return 0;
}
