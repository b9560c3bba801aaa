// Everything a component needs from engine/nav: agents, surfaces and sources, paths, the
// "NavMesh" asset and the NavigationSystem module (navigation_system.h says when agents
// move). The Recast/Detour wrapper underneath (nav_mesh.h, nav_crowd.h) knows nothing of
// scenes; these types put it into them and never change a mesh once it is built.
#pragma once
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_area.h"
#include "engine/nav/nav_asset.h"
#include "engine/nav/nav_path.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/navigation_system.h"
