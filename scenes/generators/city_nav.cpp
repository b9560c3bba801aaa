#include "scenes/generators/city_nav.h"

#include "engine/core/object.h"
#include "engine/nav/nav_surface.h"

namespace ks::gen {

bool CollectNavGeometry(const Object& root, NavGeometry& geometry, std::string& error) {
  // The root's own sources come first; inactive objects count too (a mesh is baked for the
  // whole city, not for what one level shows).
  for (NavMeshSource* s : root.GetComponentsInChildren<NavMeshSource>(/*includeInactive=*/true)) {
    if (!s->enabled()) continue;
    std::string why;
    if (!s->AddTo(&geometry, &why)) {
      error = s->gameObject()->Path() + ": " + why;
      return false;
    }
  }
  return true;
}

NavBuildSettings CityNavSettings() {
  NavBuildSettings s;
  s.cellSize = 0.3f;
  s.cellHeight = 0.1f;
  s.agentRadius = 0.4f;
  s.agentHeight = 1.8f;
  s.agentMaxClimb = 0.35f;
  return s;
}

}  // namespace ks::gen
