// Layer masks shared by physics (which colliders a ray sees) and rendering (which objects a
// camera draws): bit N stands for layer N.
#pragma once
#include <cstdint>

namespace ks {

inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

}  // namespace ks
