// The "PlaygroundStreet" generator: ground, road and sidewalks, buildings with a plant room
// on each roof, lamps with their night lights ("StreetLights", shown at night only), trees
// with contact shadows and a parked bus with exhaust smoke, along +z from the origin.
//
//   { "name": "Street", "generate": "PlaygroundStreet", "seed": 7, "length": 160,
//     "lampSpacing": 24, "busZ": 30 }
//
// Meshes are made here; materials are the Playground* material assets.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace ks {
class Object;
}

namespace ks::playground {

struct StreetPlan {
  std::uint64_t seed = 0;
  float length = 160;      // metres of street
  float lampSpacing = 24;  // metres between lamps on one side
  Vec3 busPosition{3.6f, 0, 30};
};

// Adds the street under `root`; false with `error` naming the first material it lacks.
bool BuildStreet(const StreetPlan& plan, Object& root, AssetStore& assets, std::string& error);
void RegisterStreetGenerator();

}  // namespace ks::playground
