#include "game/world/navigation_debuger.h"

#include "engine/nav/navigation_system.h"
#include "engine/render/components/line_renderer.h"

namespace ks {

Ref<NavigationDebuger> NavigationDebuger::Instance;

NavAreaFilter RouteRoadFilter() { return NavAreaFilter::Only(NavAreaBit(NavArea::Road)); }

// A metre of pavement costs as much as twenty of road: a kerb is only crossed where the
// target cannot be reached otherwise, and then at the nearest place.
NavAreaFilter RouteFallbackFilter() {
  return NavAreaFilter{}.Cost(NavArea::Forecourt, 2).Cost(NavArea::Pavement, 20).Cost(NavArea::Park, 50);
}

void NavigationDebuger::Start() {
  Instance = this;
  Path = NavMeshPath{};
  elapsed = 0;
  linerenderer = GetComponent<LineRenderer>();
  haspath = ComputePath();
}

void NavigationDebuger::Update() {
  elapsed += engine().time().deltaTime();
  if (elapsed > 1.0f) {
    elapsed -= 1.0f;
    haspath = ComputePath();
  }
  if (haspath) {
    linerenderer->SetPositions(Path.corners);
    linerenderer->SetEnabled(true);
  } else {
    linerenderer->SetEnabled(false);
  }
}

// Without a target there is no route: the line hides instead of pointing at a stale one.
bool NavigationDebuger::ComputePath() {
  if (!Target) {
    Path.ClearCorners();
    return false;
  }
  const Vec3 from = gameObject()->position(), to = Target->position();
  if (NavigationSystem::CalculatePath(engine(), from, to, RouteRoadFilter(), Path) &&
      Path.status == NavMeshPathStatus::PathComplete) {
    return true;
  }
  return NavigationSystem::CalculatePath(engine(), from, to, RouteFallbackFilter(), Path);
}

void NavigationDebuger::Reflect(ClassBuilder<NavigationDebuger>& c) {
  c.Field("Target", &NavigationDebuger::Target)
      .Field("linerenderer", &NavigationDebuger::linerenderer)
      .Field("Path", &NavigationDebuger::Path)
      .Field("haspath", &NavigationDebuger::haspath)
      .Field("elapsed", &NavigationDebuger::elapsed)
      .Static("Instance", &NavigationDebuger::Instance)
      .Order(-100);
}
KS_DEFINE_COMPONENT(NavigationDebuger)

}  // namespace ks
