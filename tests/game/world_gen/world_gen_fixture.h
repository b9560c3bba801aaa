// Shared by the city tests: the city entries of scenes/Level0.scene.json, cities generated
// from them (or from variants), and the road areas read back from the generated objects.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace ks::worldgen {

// The root entry of scenes/Level0.scene.json made by `generator` ("city", "city_lesson").
nlohmann::json Level0Entry(const std::string& generator);
// The entry run through its generator (generators registered on first use). Fails the
// calling test and returns null when it does not generate.
std::unique_ptr<Object> Generate(const nlohmann::json& entry);
// An entry for the city generator with `changes` applied to Level0's description.
nlohmann::json CityVariant(const nlohmann::json& changes);
// Level0's city, another seed, and a small city with wide roads and large blocks.
std::vector<nlohmann::json> Cities();

// A flat rectangle on the ground, world x and z.
struct Area {
  float x0, z0, x1, z1;
  bool Contains(Vec2 p, float slack = 0.01f) const {
    return p.x >= x0 - slack && p.x <= x1 + slack && p.y >= z0 - slack && p.y <= z1 + slack;
  }
  bool Overlaps(const Area& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
};

// The roads and crossings of a generated city (children of "Roads", sized by their scale).
std::vector<Area> RoadAreas(const Object& city);
bool OnRoad(const std::vector<Area>& roads, Vec2 p);
// The ground area of an axis-aligned box collider's object (yaw a multiple of 90 degrees).
Area FootprintOf(const Object& o, Vec3 center, Vec3 size);
// The first object named `name` below `root`, depth first.
const Object* FindDeep(const Object& root, const std::string& name);
// Every object at or below `root` whose tag is `tag`.
std::vector<const Object*> Tagged(const Object& root, const std::string& tag);

inline Vec2 Flat(Vec3 p) { return {p.x, p.z}; }

}  // namespace ks::worldgen
