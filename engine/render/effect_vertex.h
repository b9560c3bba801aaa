// The vertex of camera-facing geometry built on the CPU each frame (lines, particles).
#pragma once
#include "engine/core/math.h"

#include <cstdint>

namespace ks {

struct EffectVertex {
  Vec3 position;
  Vec2 uv;
  std::uint32_t rgba;  // 8 bits a channel, red in the lowest byte
};

inline std::uint32_t PackColor(const Color& c) {
  auto b = [](float v) { return std::uint32_t(std::lround(Clamp01(v) * 255.0f)); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

}  // namespace ks
