// ks_navbake: bakes a navigation mesh file from a geometry description at build time.
//   ks_navbake INPUT.json|INPUT.obj OUTPUT [--quiet]
// The input format is described in engine/nav/nav_source.h. Exit status 0 on success, 1 on
// a bad input or a failed bake, 2 on bad usage.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_source.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: ks_navbake INPUT.json|INPUT.obj OUTPUT [--quiet]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--quiet") {
      quiet = true;
    } else if (a.starts_with("-")) {
      return Usage();
    } else if (input.empty()) {
      input = a;
    } else if (output.empty()) {
      output = a;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) return Usage();

  ks::NavGeometry geometry;
  ks::NavBuildSettings settings;
  std::string error;
  if (!ks::ReadNavSource(input, &geometry, &settings, &error)) {
    std::fprintf(stderr, "ks_navbake: %s\n", error.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  auto mesh = ks::NavMesh::Build(geometry, settings, &error);
  if (!mesh) {
    std::fprintf(stderr, "ks_navbake: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!mesh->Save(output, &error)) {
    std::fprintf(stderr, "ks_navbake: %s\n", error.c_str());
    return 1;
  }
  if (!quiet) {
    std::printf("ks_navbake: %s -> %s: %d triangles, %zu obstacles -> %d tiles, %d polygons in %.0f ms\n",
                input.c_str(), output.c_str(), geometry.TriangleCount(), geometry.obstacles.size(), mesh->TileCount(),
                mesh->PolygonCount(), ms);
  }
  return 0;
}
