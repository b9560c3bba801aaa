// Vectors, quaternions and colours for the whole engine (GLM underneath).
// World axes: x right, y up, z forward. Euler angles are degrees, applied roll (z) first,
// then pitch (x), then yaw (y), so a positive yaw turns +z toward +x (a right turn seen from
// above). Depends on GLM only.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ks {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  Vec4 vec() const { return {r, g, b, a}; }
};

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

// Quaternion from Euler degrees (z, then x, then y).
inline Quat EulerToQuat(const Vec3& deg) {
  Quat qx = glm::angleAxis(deg.x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(deg.y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(deg.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

// Euler degrees of a quaternion, each in [0, 360): the inverse of EulerToQuat.
inline Vec3 QuatToEuler(const Quat& q0) {
  Quat q = glm::normalize(q0);
  glm::mat3 m = glm::mat3_cast(q);
  // m = Ry * Rx * Rz; element m[col][row].
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold the roll into the yaw
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  auto wrap = [](float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9999f) d = 0;
    d += 0.0f;  // no negative zero
    return d;
  };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

inline float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
// Integer sum that saturates at the int range instead of overflowing.
inline int AddClamped(int a, int b) {
  long long s = (long long)a + (long long)b;
  return int(std::clamp<long long>(s, INT32_MIN, INT32_MAX));
}

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace ks
