// The navigation side of a generated city: the geometry its NavMeshSource boxes describe,
// and the bake settings of the shipped mesh (assets/nav/Level0.navmesh, written by
// ks_bake_level0 and compared with a fresh bake by the tests).
// Part of scenes/generators; depends on engine/nav.
#pragma once
#include <string>

#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_settings.h"

namespace ks {
class Object;
}

namespace ks::gen {

// Walkable boxes (each in its source's area: roads, pavements, lawns, forecourts) and
// obstacles of every enabled NavMeshSource at or below `root` (a template tree or a live
// one), in world space. False with `error` naming the object.
bool CollectNavGeometry(const Object& root, NavGeometry& geometry, std::string& error);

// Pedestrians are the smallest agents; the route line uses the same mesh, on its roads.
NavBuildSettings CityNavSettings();

}  // namespace ks::gen
