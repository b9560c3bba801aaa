// CameraShake: jolts the camera tagged "MainCamera" when the bus bumps into something
// (ShakeManager) or the plane hits a building (the flight engine). It is switched on by
// enabling it and setting shakeDuration, and off by disabling it. While enabled it jitters
// the camera around the pose it had when enabled, for shakeDuration seconds of game time run
// down at decreaseFactor, then holds the camera at that pose.
// Depends on ks_core only.
#pragma once
#include <random>

#include "engine/core/engine.h"

namespace ks {

class CameraShake : public Component {
  KS_COMPONENT(CameraShake, Component)

public:
  Ref<Object> camTransform;  // the camera that shakes; its own object when not set
  float shakeDuration = 0;   // seconds of shaking left
  float shakeAmount = 0.7f;  // rotation jitter in degrees; position jitter radius shakeAmount - 3.5
  float decreaseFactor = 1;
  Vec3 originalPos{0, 0, 0};  // rest local position, taken when enabled
  Vec3 originalRot{0, 0, 0};  // rest world euler angles, taken when enabled

  // The position jitter's radius is this far from shakeAmount (2.8 m at the default).
  static constexpr float kPositionOffset = 3.5f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

  // A point drawn uniformly inside the unit sphere.
  Vec3 InsideUnitSphere();

private:
  std::minstd_rand random_{20241};  // fixed seed: headless runs repeat exactly
  Quat restLocalRotation_{1, 0, 0, 0};
};

}  // namespace ks
