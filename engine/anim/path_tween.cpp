/*
 * Moves an object along a list of points by spending a distance budget each frame, so the speed
 * stays even across corners and uneven frames. Update works on a local position, going from point
 * to point through PointAt, and writes it back once at the end.
 */
#include "engine/anim/path_tween.h"

namespace ks {

bool PathTween::PointAt(std::size_t i, Vec3& out) const {
  if (waypoints.empty()) {
    if (i >= points.size()) return false;
    out = points[i];
    return true;
  }
  // An index past the end or an unset waypoint yields no point, and Update moves on to the next.
  if (i >= waypoints.size() || !waypoints[i]) return false;
  out = waypoints[i]->position();
  return true;
}

void PathTween::Update() {
  const std::size_t n = count();
  if (n == 0 || done_ || speed <= 0) return;
  if (nextIndex < 0 || std::size_t(nextIndex) >= n) nextIndex = 0;
  float budget = speed * engine().time().deltaTime();
  Vec3 pos = object().position();
  // Several waypoints may be passed in one long frame; a missing one is skipped.
  for (std::size_t guard = 0; budget > 0 && guard < n + 1; ++guard) {
    Vec3 target;
    if (!PointAt(std::size_t(nextIndex), target)) {
      nextIndex = int((std::size_t(nextIndex) + 1) % n);
      continue;
    }
    Vec3 d = target - pos;
    float dist = glm::length(d);
    // Only the heading turns: +z gives 0 degrees, +x gives 90. A purely vertical leg has no
    // heading, so the rotation is kept.
    if (orientToPath && dist > 1e-4f) {
      Vec3 flat(d.x, 0, d.z);
      if (glm::dot(flat, flat) > 1e-8f) object().SetRotation(EulerToQuat(Vec3(0, std::atan2(flat.x, flat.z) * kRad2Deg, 0)));
    }
    if (dist > budget) {
      pos += d / dist * budget;
      budget = 0;
      break;
    }
    pos = target;
    // The rest of the budget carries over to the next leg.
    budget -= dist;
    if (std::size_t(nextIndex) + 1 >= n) {
      if (!loop) {
        done_ = true;
        break;
      }
      nextIndex = 0;
    } else {
      ++nextIndex;
    }
  }
  object().SetPosition(pos);
}

void PathTween::Reflect(ClassBuilder<PathTween>& c) {
  c.Field("waypoints", &PathTween::waypoints)
      .Field("points", &PathTween::points)
      .Field("speed", &PathTween::speed)
      .Field("loop", &PathTween::loop)
      .Field("orientToPath", &PathTween::orientToPath)
      .Field("nextIndex", &PathTween::nextIndex);
}

KS_DEFINE_COMPONENT(PathTween)

}  // namespace ks
