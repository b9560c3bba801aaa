// Parameters of a navigation mesh bake: voxel size, the agent the mesh is made for, tiling.
// Part of engine/nav; depends on nothing but the standard library.
#pragma once
#include <string>

namespace ks {

struct NavBuildSettings {
  // Voxel size. Smaller cells follow walls more closely and cost memory and bake time.
  float cellSize = 0.3f;    // metres, on x and z
  float cellHeight = 0.2f;  // metres, on y

  // The agent the mesh is carved for: walls are kept agentRadius away, ceilings lower
  // than agentHeight block, steps up to agentMaxClimb and slopes up to agentMaxSlope walk.
  float agentHeight = 2.0f;
  float agentRadius = 0.5f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees

  // Side of one square tile, metres. The mesh is a grid of tiles so a city-sized area
  // never needs one huge voxel grid. Tile borders split polygons, and a path search costs
  // per polygon: on a 1 km city grid 128 m tiles answer a query about three times faster
  // than 32 m ones.
  float tileSize = 128.0f;

  // Walkable patches smaller than this are dropped (stray bits on props and ledges).
  float minRegionArea = 6.0f;     // square metres
  // Regions smaller than this are merged into a neighbour, giving fewer, larger polygons.
  float mergeRegionArea = 36.0f;  // square metres
  // Longest polygon edge along a wall; 0 leaves wall edges unsplit.
  float edgeMaxLength = 0.0f;     // metres
  // How far a simplified wall outline may stray from the voxel outline.
  float edgeMaxError = 1.3f;      // cells
  // Height detail: sample spacing and the error allowed against the voxel surface.
  float detailSampleDistance = 6.0f;  // cells (below 1: no height detail)
  float detailSampleMaxError = 1.0f;  // cell heights
};

// Empty when the settings can be baked; otherwise a message naming the first bad field.
std::string ValidateNavBuildSettings(const NavBuildSettings& settings);

}  // namespace ks
