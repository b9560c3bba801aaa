#include "game/world/navigation_debuger.h"

#include "engine/nav/navigation_system.h"
#include "engine/render/components/line_renderer.h"

namespace ks {

Ref<NavigationDebuger> NavigationDebuger::Instance;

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
  return NavigationSystem::CalculatePath(engine(), gameObject()->position(), Target->position(), Path);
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
