// Moves its object along a path of waypoints at a steady speed, optionally looping and
// facing along the path. Disabling the component halts the object where it is; enabling it
// again resumes from there.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace ks {

class PathTween : public Component {
  KS_COMPONENT(PathTween, Component)

public:
  std::vector<Ref<Object>> waypoints;  // used when set
  std::vector<Vec3> points;            // otherwise these world positions
  float speed = 8;                     // metres a second
  bool loop = true;                    // back to the first point after the last
  bool orientToPath = true;
  int nextIndex = 0;

  bool finished() const { return done_; }
  void Update() override;

private:
  std::size_t count() const { return waypoints.empty() ? points.size() : waypoints.size(); }
  bool PointAt(std::size_t i, Vec3& out) const;
  bool done_ = false;
};

}  // namespace ks
