// Generators: repetitive content (city blocks, roads, street furniture) built in C++ from a
// compact entry in a scene or prefab file:
//
//   { "name": "Blocks", "generate": "CityBlocks", "seed": 7, "rows": 4, "columns": 6 }
//
// The reader makes the entry's object as usual, then calls the registered generator with
// the entry's parameters (every key that is not an object key, plus "seed", 0 when absent),
// and the generator adds children under that object. It runs while the template is still
// detached, so references in the file can point at generated objects.
//
// Generators must be deterministic for a seed on every platform: draw numbers from
// SeededRandom, never from <random>'s distributions (their results differ between standard
// libraries) or from the clock.
// Depends on engine/core and nlohmann-json; never touches a world.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace ks {

class Object;

using Generator = std::function<bool(const nlohmann::json& params, Object& parent, std::string& error)>;

// Registered at start-up by the module that owns the content; a second registration under
// the same name replaces the first.
void RegisterGenerator(std::string name, Generator generator);
// Null when no generator has that name.
const Generator* FindGenerator(const std::string& name);

// A small portable random sequence (SplitMix64): the same numbers for a seed on every
// compiler and platform.
class SeededRandom {
public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Uniform in [lo, hi).
  float Range(float lo, float hi);
  // Uniform in [lo, hi] (inclusive); lo when hi < lo.
  int RangeInt(int lo, int hi);

private:
  uint64_t state_;
};

}  // namespace ks
