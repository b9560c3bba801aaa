// A path on the navigation mesh as components see it: the corners to walk through and
// whether it reaches its target. Part of engine/nav; depends on engine/core's reflection
// only, so a component can hold one as a field and the harness can read it.
#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace ks {

enum class NavMeshPathStatus {
  PathComplete,  // the corners lead to the target
  PathPartial,   // the target is out of reach: the corners end where the mesh comes nearest to it
  PathInvalid,   // no path (not computed yet, or an end is not near the mesh)
};

template <> struct EnumNames<NavMeshPathStatus> {
  static std::vector<std::string> Get() { return {"PathComplete", "PathPartial", "PathInvalid"}; }
};

struct NavMeshPath {
  static constexpr const char* kRecordName = "NavMeshPath";
  static void Reflect(RecordBuilder<NavMeshPath>& r) {
    r.Field("corners", &NavMeshPath::corners).Field("status", &NavMeshPath::status);
  }

  // Start, turns, end, on the mesh; empty when the status is PathInvalid.
  std::vector<Vec3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

}  // namespace ks
