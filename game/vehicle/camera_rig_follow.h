// CameraRigFollow: keeps a camera rig (the chase view "ChaseCamera", the far view "FarCam")
// behind and above the bus. It sits on the rig's root and moves only that root: to the
// target's position and heading, each eased in at its own rate, level whatever the target's
// pitch and roll. The rig's first child is the camera; it is held `height` above and
// `distance` behind the root, looking at `targetOffset` (a point in the target's frame: ahead
// of the bus's middle, a little up).
//
// The bus moves only in physics steps (there is no interpolation between them), so the rig
// eases by the steps that ran since it last moved, in the late update after them: the camera
// and the bus move together, and the bus stays still on screen whatever the frame rate. Time
// scale 0 (pause) holds the rig; slow motion slows it with the bus. A target that jumps
// further than `snapDistance` in one go (placed at a start marker, put back after a flight) is
// followed at once.
//
// The camera shake of the chase view (CameraShake on the camera, switched on by bumps) jitters
// the camera about its rest pose, which it takes when it is enabled: while a shake is on, the
// rig leaves the camera's own pose to it and hands it the rest pose for the rig's new place
// every frame, so a shaking camera keeps following.
//
// The target is the object tagged "Player" when none is set, looked up at start and, while
// there is none, again every half second. Depends on ks_core; reads CameraShake's rest-pose
// fields. It never moves the target or any object but its own root and first child.
#pragma once
#include <cstdint>

#include "engine/core/engine.h"

namespace ks {

// The defaults: the chase view of the 12 m bus.
namespace rig_defaults {
inline constexpr float kDistance = 13;
inline constexpr float kHeight = 4.8f;
inline constexpr Vec3 kTargetOffset{0, 1.6f, 4};
inline constexpr float kPositionDamping = 6;
inline constexpr float kRotationDamping = 4;
inline constexpr float kSnapDistance = 40;
}  // namespace rig_defaults

class CameraRigFollow : public Component {
  KS_COMPONENT(CameraRigFollow, Component)

public:
  Ref<Object> target;  // null: the object tagged "Player"
  float distance = rig_defaults::kDistance;  // metres behind the target, along its heading
  float height = rig_defaults::kHeight;      // metres above the target's origin
  Vec3 targetOffset = rig_defaults::kTargetOffset;  // where the camera looks, in the target's frame
  // 1/s: how fast the rig closes on the target's place and turns to its heading; 0 rigid.
  float positionDamping = rig_defaults::kPositionDamping;
  float rotationDamping = rig_defaults::kRotationDamping;
  float snapDistance = rig_defaults::kSnapDistance;  // metres: a jump this far is followed at once

  static constexpr const char* kTargetTag = "Player";
  static constexpr float kSearchInterval = 0.5f;  // seconds between looks for a missing target

  // Puts the rig at its resting place behind the target now.
  void Snap();

  void Start() override;
  void LateUpdate() override;

private:
  Object* Target();
  // The camera's pose in the rig while it rests (not shaking).
  void RestPose(Vec3& position, Quat& rotation) const;
  void PlaceCamera();
  static float Yaw(const Object& o);
  // Values from files are checked where they are used; a bad one is logged once and replaced.
  void CheckFields();

  bool placed_ = false;
  std::uint64_t steps_ = 0;  // the fixed-step count when the rig last moved
  float yaw_ = 0;            // degrees, the rig's heading
  float nextSearch_ = 0;     // game time of the next look for a missing target
  Vec3 last_{0, 0, 0};       // the target's position when the rig last moved
  unsigned reported_ = 0;    // one bit per field already logged
};

}  // namespace ks
