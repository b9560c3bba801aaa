// NavigationDebuger: the route line from its object (the bus) to Target along a path on the
// navigation mesh, drawn by the LineRenderer on the same object. The path is recomputed at
// most once a second; in between the last path is drawn again. The level director and the
// bus stops point it elsewhere through the static Instance.
//
// The mesh is the pedestrians' too, so the line asks for a path on Road areas only (the bus
// never cuts across a pavement or a park). When the bus or its target is off the roads (a
// forecourt, a stop on the pavement) or no road leads there, it takes the cheapest path over
// every area, forecourts a little dearer than roads and pavements and parks far dearer
// (RouteFallbackFilter), rather than none. Without any path the line hides.
#pragma once
#include "engine/core/engine.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_path.h"

namespace ks {

class LineRenderer;

// The filters the route line tries, in order.
NavAreaFilter RouteRoadFilter();
NavAreaFilter RouteFallbackFilter();

class NavigationDebuger : public Component {
  KS_COMPONENT(NavigationDebuger, Component)

public:
  static Ref<NavigationDebuger> Instance;  // the one route line of the scene

  Ref<Object> Target;
  Ref<LineRenderer> linerenderer;
  NavMeshPath Path;
  bool haspath = false;
  float elapsed = 0;  // seconds since the last path computation

  // Runs before the level director's start, which writes Instance.Target.
  void Start() override;
  void Update() override;

private:
  bool ComputePath();
};

}  // namespace ks
