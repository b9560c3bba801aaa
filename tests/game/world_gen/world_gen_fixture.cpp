/*
 * Builds the cities the tests check and reads their geometry back. A description starts as a
 * Level0 entry, may have keys replaced, and goes through its generator to become an object tree,
 * which the remaining helpers search by name or tag or reduce to ground rectangles. Failures are
 * recorded as non-fatal test expectations, so callers still get a value back and must cope with a
 * null city.
 */
#include "tests/game/world_gen/world_gen_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/value.h"
#include "scenes/generators/register.h"
#include "scenes/generators/scene_entry.h"

namespace ks::worldgen {

nlohmann::json Level0Entry(const std::string& generator) {
  nlohmann::json entry;
  std::string error;
  EXPECT_TRUE(gen::FindGeneratorEntry(std::filesystem::path(KS_SOURCE_DIR) / "scenes" / "Level0.scene.json", generator, entry, error))
      << error;
  return entry;
}

std::unique_ptr<Object> Generate(const nlohmann::json& entry) {
  // The static initialiser runs on the first call only, so generating many cities in one process
  // registers the generators once.
  static bool registered = [] {
    RegisterSceneGenerators();
    return true;
  }();
  (void)registered;
  std::string error;
  std::unique_ptr<Object> city = gen::GenerateEntry(entry, error);
  EXPECT_NE(city, nullptr) << error;
  return city;
}

nlohmann::json CityVariant(const nlohmann::json& changes) {
  nlohmann::json entry = Level0Entry("city");
  // Keys are replaced whole at the top level, not merged: a new "blocks" array discards the old
  // one, and keys not named keep Level0's values.
  for (auto it = changes.begin(); it != changes.end(); ++it) entry[it.key()] = it.value();
  return entry;
}

std::vector<nlohmann::json> Cities() {
  using nlohmann::json;
  return {Level0Entry("city"), CityVariant({{"seed", 7}}),
          CityVariant({{"seed", 3}, {"blocks", json::array({3, 4})}, {"blockSize", json::array({90, 48})}, {"roadWidth", 20},
                       {"parks", 1}, {"fuelStations", 1}, {"workshops", 1}, {"garages", 1}, {"traffic", 3}})};
}

Area FootprintOf(const Object& o, Vec3 center, Vec3 size) {
  // Turned by a quarter turn, x and z swap.
  const Vec3 c = o.TransformPoint(center);
  const Vec3 s = size * glm::abs(o.lossyScale());
  const Vec3 f = o.forward();
  // Forward along x means a quarter turn either way. A size of 90 by 48 at scale 1 then reaches 24
  // along x and 45 along z from the centre.
  const bool turned = std::abs(f.x) > 0.5f;
  const float hx = (turned ? s.z : s.x) / 2, hz = (turned ? s.x : s.z) / 2;
  return {c.x - hx, c.z - hz, c.x + hx, c.z + hz};
}

std::vector<Area> RoadAreas(const Object& city) {
  std::vector<Area> out;
  const Object* roads = city.Find("Roads");
  EXPECT_NE(roads, nullptr);
  if (!roads) return out;
  // A unit box at the origin makes each footprint as large as the child's world scale.
  for (const Object* r : roads->Children()) out.push_back(FootprintOf(*r, Vec3(0), Vec3(1)));
  return out;
}

bool OnRoad(const std::vector<Area>& roads, Vec2 p) {
  for (const Area& a : roads)
    if (a.Contains(p)) return true;
  return false;
}

namespace {
void Collect(const Object& o, const std::string& tag, std::vector<const Object*>& out) {
  if (o.CompareTag(tag)) out.push_back(&o);
  for (const Object* c : o.Children()) Collect(*c, tag, out);
}
}  // namespace

const Object* FindDeep(const Object& root, const std::string& name) {
  // The root's own name is not tested, and one child's whole subtree is searched before its next
  // sibling.
  for (const Object* c : root.Children()) {
    if (c->name() == name) return c;
    if (const Object* f = FindDeep(*c, name)) return f;
  }
  return nullptr;
}

std::vector<const Object*> Tagged(const Object& root, const std::string& tag) {
  std::vector<const Object*> out;
  Collect(root, tag, out);
  return out;
}

}  // namespace ks::worldgen
