// Declaring a scene's navigation mesh. Part of engine/nav; the NavigationSystem module uses
// what the enabled surface provides (see navigation_system.h).
//
// NavMeshSurface names a baked mesh (a "NavMesh" asset, assets/nav/<name>.navmesh), or,
// without one, bakes a mesh from the enabled NavMeshSource boxes on its object and the active
// objects below it, when it is first enabled (BuildNavMesh bakes again): a quick way to give
// a small scene or a test a mesh. A city bakes offline (tools/navbake) and ships the file.
// Each walkable source's top is baked in its navigation area (nav_area.h), Road by default.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_asset.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_settings.h"

namespace ks {

enum class NavSourceKind {
  Walkable,  // a solid box whose top is walked on (a floor, a pavement, a ramp's landing)
  Obstacle,  // a box that is never walked on or through (a building, a wall)
};

template <> struct EnumNames<NavSourceKind> {
  static std::vector<std::string> Get() { return {"Walkable", "Obstacle"}; }
};

// A box of the world for a NavMeshSurface to bake from: centred on its object, turned with
// the object's yaw (tilt is ignored), sized by `size` times the object's scale.
class NavMeshSource : public Component {
  KS_COMPONENT(NavMeshSource, Component)

public:
  NavSourceKind kind = NavSourceKind::Walkable;
  Vec3 size{1, 1, 1};  // full size in metres, before the object's scale
  // What a Walkable box's top is (nav_area.h); an Obstacle has none. Road when not given.
  NavArea area = NavArea::Road;

  // The box in world space; false, with *error naming the field, for a bad size.
  bool WorldBox(NavBox* box, std::string* error) const;
  // Adds the box to *geometry, walkable in its area or as an obstacle; false, with *error
  // naming the field, for a bad size or an area that is none of nav_area.h's.
  bool AddTo(NavGeometry* geometry, std::string* error) const;
};

class NavigationSystem;

class NavMeshSurface : public Component {
  KS_COMPONENT(NavMeshSurface, Component)

public:
  ~NavMeshSurface() override;

  // A baked mesh; null: bake from the NavMeshSource boxes when enabled. Read when the
  // surface is enabled and by BuildNavMesh.
  std::shared_ptr<NavMeshAsset> mesh;
  // The agent that bake is carved for, and its voxel size.
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  float cellSize = 0.3f;

  // Bakes again from the sources now (a surface without a baked mesh), or takes up a changed
  // `mesh`; agents are placed anew on the result. A failed bake keeps the mesh there was,
  // with one log line.
  void BuildNavMesh();
  // What this surface provides: the baked asset's mesh, else the last bake; null if neither.
  std::shared_ptr<const NavMesh> navMesh() const;

  void OnEnable() override;
  void OnDisable() override;

private:
  std::shared_ptr<const NavMesh> Bake(std::string* error) const;

  friend class NavigationSystem;
  NavigationSystem* system_ = nullptr;  // set while enabled
  std::shared_ptr<const NavMesh> built_;
};

}  // namespace ks
