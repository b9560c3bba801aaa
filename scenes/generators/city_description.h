// The compact description a "city" generator entry carries in a scene file, and its reader.
//
//   { "name": "City", "generate": "city", "seed": 7,
//     "blocks": [6, 5],            blocks along x and along z (3..12 each)
//     "blockSize": [60, 56],       one block, pavement included, metres (48..200)
//     "roadWidth": 16,             kerb to kerb, metres (14..40: a 12 m bus turns at a crossing)
//     "pavementWidth": 4,          metres (1.5 .. a quarter of the smaller block side)
//     "kerbHeight": 0.15,          pavement above the road, metres (0.05..0.3)
//     "buildingHeight": [9, 42],   lowest and highest building, metres (4..200)
//     "parks": 3,                  blocks that are parks instead of buildings (up to a third)
//     "margin": 40,                open ground around the outer ring road, metres (30..200)
//     "streetLightSpacing": 40,    metres between lamps along a pavement (15..120)
//     "fuelStations": 2, "workshops": 2, "garages": 1,   sites beside the outer ring road
//                                  (1..8, 1..8, 0..4; together at most one per two outer segments)
//     "traffic": 8,                traffic cars, each on a loop around a block (0..64)
//     "pedestrians": 6 }           pedestrians walking around a block (0..64)
//
// Every key but "seed" is optional (the defaults are the values above); an unknown key, a value
// of the wrong type or out of range fails the entry with a message naming the key.
// Part of scenes/generators; depends on nlohmann-json.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ks::gen {

struct CityDescription {
  uint64_t seed = 0;
  int blocksX = 6, blocksZ = 5;
  float blockSizeX = 60, blockSizeZ = 56;
  float roadWidth = 16;
  float pavementWidth = 4;
  float kerbHeight = 0.15f;
  float buildingHeightMin = 9, buildingHeightMax = 42;
  int parks = 3;
  float margin = 40;
  float streetLightSpacing = 40;
  int fuelStations = 2, workshops = 2, garages = 1;
  int traffic = 8;
  int pedestrians = 6;
};

// False with `error` naming the key on a bad description.
bool ReadCityDescription(const nlohmann::json& params, CityDescription& out, std::string& error);

}  // namespace ks::gen
