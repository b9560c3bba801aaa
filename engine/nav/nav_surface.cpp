/*
 * Turns the boxes under a surface's object into a navigation mesh and offers it to the
 * NavigationSystem. Bake has each enabled source add its box to one NavGeometry, copies the
 * surface's agent fields into the build settings and builds from both. BuildNavMesh keeps the
 * result in built_, and navMesh() chooses between that and the asset. OnEnable and OnDisable tie
 * the surface to the system through system_, the back pointer that the system sets in Join and
 * clears in Leave.
 */
#include "engine/nav/nav_surface.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/navigation_system.h"

namespace ks {

void NavMeshSource::Reflect(ClassBuilder<NavMeshSource>& c) {
  c.Field("kind", &NavMeshSource::kind).Field("size", &NavMeshSource::size).Field("area", &NavMeshSource::area);
}
KS_DEFINE_COMPONENT(NavMeshSource)

bool NavMeshSource::WorldBox(NavBox* box, std::string* error) const {
  // The absolute scale lets a mirrored object count: size 2 at scale -3 gives 6, so a half extent
  // of 3. A zero on an axis, or a NaN, is refused below.
  const Vec3 scaled = size * glm::abs(object().lossyScale());
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(scaled[i]) || scaled[i] <= 0) {
      *error = Cat("NavMeshSource.size (", size.x, ", ", size.y, ", ", size.z, ") times the object's scale must be positive");
      return false;
    }
  }
  box->center = object().position();
  box->halfExtents = scaled * 0.5f;
  // The yaw of the object's forward direction; a box is only turned about the vertical.
  const Vec3 f = object().forward();
  // Zero along +Z and 90 along +X. A forward pointing straight up or down has no heading, so the
  // yaw falls back to 0.
  box->yawDegrees = (std::abs(f.x) + std::abs(f.z) > 1e-6f) ? std::atan2(f.x, f.z) * kRad2Deg : 0.0f;
  return true;
}

bool NavMeshSource::AddTo(NavGeometry* geometry, std::string* error) const {
  NavBox box;
  if (!WorldBox(&box, error)) return false;
  if (kind == NavSourceKind::Obstacle) {
    geometry->AddObstacle(box);
    return true;
  }
  // A scene file can only name a known area; code can cast anything into the enum.
  if (!ValidNavArea(int(area))) {
    *error = Cat("NavMeshSource.area ", int(area), " is not one of ", NavAreaList());
    return false;
  }
  geometry->AddBox(box, area);
  return true;
}

void NavMeshSurface::Reflect(ClassBuilder<NavMeshSurface>& c) {
  c.Field("mesh", &NavMeshSurface::mesh)
      .Field("agentRadius", &NavMeshSurface::agentRadius)
      .Field("agentHeight", &NavMeshSurface::agentHeight)
      .Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb)
      .Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
      .Field("cellSize", &NavMeshSurface::cellSize)
      .Op("BuildNavMesh", &NavMeshSurface::BuildNavMesh);
}
KS_DEFINE_COMPONENT(NavMeshSurface)

NavMeshSurface::~NavMeshSurface() {
  // Normally it left in OnDisable; this covers one dropped without callbacks.
  if (system_) system_->Leave(this);
}

std::shared_ptr<const NavMesh> NavMeshSurface::navMesh() const {
  // An asset wins outright: whatever it holds is returned, with no fallback to built_.
  if (mesh) return mesh->mesh();
  return built_;
}

std::shared_ptr<const NavMesh> NavMeshSurface::Bake(std::string* error) const {
  NavGeometry geometry;
  bool walkable = false;
  for (NavMeshSource* s : object().GetComponentsInChildren<NavMeshSource>()) {
    if (!s->enabled()) continue;
    std::string why;
    if (!s->AddTo(&geometry, &why)) {
      *error = s->gameObject()->Path() + ": " + why;
      return nullptr;
    }
    // Obstacles alone leave this false, which fails the bake before anything is built.
    walkable = walkable || s->kind == NavSourceKind::Walkable;
  }
  if (!walkable) {
    *error = "no enabled NavMeshSource of kind Walkable on it or below it";
    return nullptr;
  }
  NavBuildSettings settings;
  settings.agentRadius = agentRadius;
  settings.agentHeight = agentHeight;
  settings.agentMaxClimb = agentMaxClimb;
  settings.agentMaxSlope = agentMaxSlope;
  settings.cellSize = cellSize;
  if (std::string why = ValidateNavBuildSettings(settings); !why.empty()) {
    *error = "NavMeshSurface: " + why;
    return nullptr;
  }
  return NavMesh::Build(geometry, settings, error);
}

void NavMeshSurface::BuildNavMesh() {
  if (!mesh) {
    std::string error;
    std::shared_ptr<const NavMesh> baked = Bake(&error);
    if (!baked) {
      Log::Error("NavMeshSurface on ", gameObject()->Path(), ": cannot bake a navigation mesh: ", error);
      return;
    }
    built_ = std::move(baked);
  }
  // Null on the first enable, because OnEnable bakes before it joins; Join then takes the new mesh
  // up.
  if (system_) system_->SurfaceMeshChanged(this);
}

// Joins even after a failed bake: navMesh() is then null and the system passes over this surface.
// built_ stays null, so the next enable tries again.
void NavMeshSurface::OnEnable() {
  // A surface with its own file never bakes; one without bakes once, on its first enable.
  if (!mesh && !built_) BuildNavMesh();
  if (NavigationSystem* s = engine().module<NavigationSystem>()) {
    s->Join(this);
  } else {
    Log::Error("NavMeshSurface on ", gameObject()->Path(), ": the engine has no NavigationSystem; no agent will walk");
  }
}

void NavMeshSurface::OnDisable() {
  if (system_) system_->Leave(this);
}

}  // namespace ks
