/*
 * Widens a polyline into a ribbon by appending two vertices per kept point, one on each side. A
 * first pass measures the length, which rejects degenerate lines and scales stretched texture
 * coordinates; a second finds each point's tangent and side vector. The return value is the number
 * of vertices added, 0 when nothing was appended.
 */
#include "engine/render/line_strip.h"

#include <cmath>

namespace ks {
namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Any unit vector at right angles to `d`.
Vec3 AnyPerpendicular(const Vec3& d) {
  // The axis must not be nearly parallel to d, or the cross product shrinks towards zero.
  const Vec3 a = std::abs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  return glm::normalize(glm::cross(d, a));
}

}  // namespace

int BuildLineVertices(const LineStrip& line, const Vec3& eye, std::vector<EffectVertex>& out) {
  const std::size_t n = line.points.size();
  // Written as !(width > 0) so that NaN is refused too.
  if (n < 2 || !(line.width > 0) || !std::isfinite(line.width)) return 0;
  const std::size_t first = out.size();
  const std::uint32_t rgba = PackColor(line.color);
  const float half = line.width * 0.5f;
  const float tile = line.tileLength > 1e-6f ? line.tileLength : 1.0f;

  float total = 0;
  for (std::size_t i = 1; i < n; ++i) total += glm::length(line.points[i] - line.points[i - 1]);
  // A single NaN or infinite point makes the total non-finite, which drops the whole line.
  if (!(total > 1e-6f) || !std::isfinite(total)) return 0;

  float travelled = 0;
  Vec3 prevPoint{0};
  bool havePrev = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3& p = line.points[i];
    if (!Finite(p)) continue;
    // Near-duplicates would make normalize divide by almost zero.
    if (havePrev && glm::length(p - prevPoint) < 1e-5f) continue;
    // Tangent: the mean of the directions of the segments that meet here.
    Vec3 tangent{0};
    if (havePrev) tangent += glm::normalize(p - prevPoint);
    for (std::size_t j = i + 1; j < n; ++j) {
      const Vec3 d = line.points[j] - p;
      if (Finite(line.points[j]) && glm::length(d) >= 1e-5f) {
        tangent += glm::normalize(d);
        break;
      }
    }
    // Where the line doubles back, the two directions cancel, so the incoming one is used.
    if (glm::length(tangent) < 1e-6f) tangent = havePrev ? glm::normalize(p - prevPoint) : Vec3(0, 0, 1);
    tangent = glm::normalize(tangent);

    const Vec3 facing = line.alignment == LineAlignment::View ? eye - p : line.normal;
    Vec3 side = glm::cross(tangent, facing);
    side = glm::length(side) > 1e-6f ? glm::normalize(side) : AnyPerpendicular(tangent);

    if (havePrev) travelled += glm::length(p - prevPoint);
    // Points at 0, 3 and 10 along a line give u = 0, 0.3, 1 stretched, or 0, 1.5, 5 with a tile
    // length of 2.
    const float u = line.textureMode == LineTextureMode::Stretch ? travelled / total : travelled / tile;
    out.push_back({p - side * half, {u, 0}, rgba});
    out.push_back({p + side * half, {u, 1}, rgba});
    prevPoint = p;
    havePrev = true;
  }
  const int added = int(out.size() - first);
  // Two points 5e-6 apart pass the length test but keep only one pair, which is taken back.
  if (added < 4) {
    out.resize(first);
    return 0;
  }
  return added;
}

}  // namespace ks
