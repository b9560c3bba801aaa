#include "engine/data/generator.h"

#include <map>

namespace ks {

namespace {
// Filled at start-up and read afterwards; like a class registry, it describes types of
// content rather than game state.
std::map<std::string, Generator>& Registry() {
  static std::map<std::string, Generator> r;
  return r;
}
}  // namespace

void RegisterGenerator(std::string name, Generator generator) { Registry()[std::move(name)] = std::move(generator); }

const Generator* FindGenerator(const std::string& name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

uint64_t SeededRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float SeededRandom::Range(float lo, float hi) {
  // 24 random bits give every float in [0, 1) that the mantissa can hold evenly.
  float unit = float(Next() >> 40) * (1.0f / 16777216.0f);
  return lo + (hi - lo) * unit;
}

int SeededRandom::RangeInt(int lo, int hi) {
  if (hi <= lo) return lo;
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
  return int(int64_t(lo) + int64_t(Next() % span));
}

}  // namespace ks
