// Private to engine/nav: the Detour mesh shared by NavMesh and NavCrowd, and the pieces
// that build, save and load it. Never include this outside engine/nav and its tests.
#pragma once
#include <DetourNavMesh.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/nav/nav_area.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_settings.h"

namespace ks::nav_detail {

// Owns the Detour mesh and its tiles. Shared, so a crowd can outlive the NavMesh object.
struct MeshData {
  dtNavMesh* mesh = nullptr;
  float agentHeight = 2;
  float agentRadius = 0.5f;
  float agentMaxClimb = 0.4f;

  MeshData() = default;
  MeshData(const MeshData&) = delete;
  MeshData& operator=(const MeshData&) = delete;
  ~MeshData();

  int TileCount() const;
  int PolygonCount() const;

  // Bounds of all tiles, set by Finish() once the tiles are in.
  Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
  void Finish();
  // The search box Detour is given around a point: at most the mesh's own size, so a huge
  // radius cannot make it walk millions of empty tile cells.
  Vec3 ClampExtents(Vec3 halfExtents) const;
};

// No world we bake is a thousand kilometres across; a point beyond that (or not finite) is
// refused before Detour turns it into tile coordinates.
inline constexpr float kMaxCoordinate = 1e6f;
bool SanePoint(const Vec3& p);

// Recast bake of every tile on `threads` threads (0: up to 4); null with *error set on failure.
std::shared_ptr<MeshData> BuildMeshData(const NavGeometry& geometry, const NavBuildSettings& settings,
                                        std::string* error, int threads = 0);

// The baked file format.
std::vector<std::uint8_t> WriteMeshFile(const MeshData& data);
std::shared_ptr<MeshData> ReadMeshFile(std::span<const std::uint8_t> bytes, std::string* error);

// Empty when one Detour tile's data is self-consistent (sizes, counts, every index in
// range, coordinates finite); otherwise what is wrong. maxPolys is the mesh's polygon limit
// per tile.
std::string ValidateTileData(std::span<const std::uint8_t> tile, int maxPolys);

// Recast keeps area 0 for "not walkable", so while baking, NavArea a is Recast area a + 1;
// in the finished mesh a polygon's Detour area is a itself.
inline unsigned char RecastArea(NavArea a) { return static_cast<unsigned char>(int(a) + 1); }
// A polygon's flags are the bit of its area: a filter's include flags are then its area mask
// (Detour skips a polygon none of whose flags the filter includes).
inline unsigned short AreaFlags(int area) { return static_cast<unsigned short>(1u << unsigned(area)); }

}  // namespace ks::nav_detail
