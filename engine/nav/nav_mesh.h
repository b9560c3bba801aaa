// engine/nav: navigation meshes, paths and agents on Recast/Detour.
//
// NavMesh is baked from static geometry (Recast, tiled) or loaded from a baked file, and
// answers path and nearest-point queries (Detour), over every area or only some (nav_area.h). NavCrowd (nav_crowd.h) moves agents on it.
// Depends on engine/core (math, log) and Debian's Recast, Detour and DetourCrowd.
// It must never trust a baked file: every count and index in it is checked before Detour
// sees it, so a damaged file is an error and never a crash. It knows nothing of scene
// objects or components; those wrap it.
//
// Not thread-safe: one NavMesh answers queries on one thread at a time.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_settings.h"

namespace ks {

namespace nav_detail {
struct MeshData;
}

class NavMesh {
public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Bakes the geometry. Null with *error set when the input is invalid or nothing is walkable.
  // Tiles bake on `threads` threads (0: up to four); the result does not depend on it.
  static std::unique_ptr<NavMesh> Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                        std::string* error, int threads = 0);

  // The baked file: written to a temporary name and renamed, so a failed save never leaves
  // a half-written mesh behind.
  bool Save(const std::filesystem::path& file, std::string* error = nullptr) const;
  std::vector<std::uint8_t> Serialize() const;
  // Null with *error set (naming the file and the fault) for a missing, truncated or
  // damaged file, or one baked by an incompatible version.
  static std::unique_ptr<NavMesh> Load(const std::filesystem::path& file, std::string* error);
  static std::unique_ptr<NavMesh> Deserialize(std::span<const std::uint8_t> bytes, std::string* error);

  struct Path {
    bool found = false;     // a path exists from the start, complete or partial
    bool complete = false;  // it reaches the target (false: it ends as near to it as the mesh allows)
    std::vector<Vec3> corners;  // start, the turns, end; empty when not found
    float Length() const;
  };
  // Both ends are first snapped to the mesh within QueryExtents(); an end that cannot be
  // snapped gives found = false.
  Path CalculatePath(Vec3 from, Vec3 to) const;
  // The same, reusing out's storage (for callers that recompute a path every second).
  bool CalculatePath(Vec3 from, Vec3 to, Path* out) const;
  // Over the filter's areas only, at its costs: both ends snap to polygons of those areas,
  // and a target reachable only across other areas gives a partial path. An invalid filter
  // gives found = false with one log line naming the fault.
  Path CalculatePath(Vec3 from, Vec3 to, const NavAreaFilter& filter) const;
  bool CalculatePath(Vec3 from, Vec3 to, const NavAreaFilter& filter, Path* out) const;

  // The nearest point of the mesh within maxDistance of p (a sphere), and optionally the
  // area of the polygon it lies on.
  bool SamplePosition(Vec3 p, float maxDistance, Vec3* out) const;
  bool SamplePosition(Vec3 p, float maxDistance, Vec3* out, NavArea* area) const;

  // Half size of the box searched around a point to snap it to the mesh. The default is
  // generous upward so that a vehicle's origin above the road still finds the road.
  void SetQueryExtents(Vec3 halfExtents);
  Vec3 QueryExtents() const;

  // The agent the mesh was baked for.
  float AgentRadius() const;
  float AgentHeight() const;
  float AgentMaxClimb() const;

  int TileCount() const;
  int PolygonCount() const;

private:
  friend class NavCrowd;
  struct Impl;
  explicit NavMesh(std::shared_ptr<nav_detail::MeshData> data);
  const std::shared_ptr<nav_detail::MeshData>& Data() const;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ks
