#include "game/vehicle/camera_shake.h"

namespace ks {

void CameraShake::Reflect(ClassBuilder<CameraShake>& c) {
  c.Field("camTransform", &CameraShake::camTransform)
      .Field("shakeDuration", &CameraShake::shakeDuration)
      .Field("shakeAmount", &CameraShake::shakeAmount)
      .Field("decreaseFactor", &CameraShake::decreaseFactor)
      .Field("originalPos", &CameraShake::originalPos)
      .Field("originalRot", &CameraShake::originalRot);
}
KS_DEFINE_COMPONENT(CameraShake)

void CameraShake::Awake() {
  if (!camTransform) camTransform.reset(&object());
}

void CameraShake::OnEnable() {
  originalPos = camTransform->localPosition();
  originalRot = camTransform->eulerAngles();
  restLocalRotation_ = camTransform->localRotation();
}

Vec3 CameraShake::InsideUnitSphere() {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (;;) {
    const Vec3 p{u(random_), u(random_), u(random_)};
    if (glm::dot(p, p) <= 1) return p;
  }
}

void CameraShake::Update() {
  Object& cam = *camTransform;
  if (shakeDuration > 0) {
    cam.SetLocalPosition(originalPos + InsideUnitSphere() * (shakeAmount - kPositionOffset));
    cam.SetEulerAngles(originalRot + InsideUnitSphere() * shakeAmount);
    shakeDuration -= engine().time().deltaTime() * decreaseFactor;
  } else {
    shakeDuration = 0;
    cam.SetLocalPosition(originalPos);
    cam.SetEulerAngles(originalRot);
  }
}

void CameraShake::OnDisable() {
  // Switched off mid-shake (the bumped object left, the contact ended), the camera would stay
  // where the last jolt threw it, and the next enabling would take that as its rest pose: each
  // bump would push the camera further off its rig. It goes back to its rest pose instead.
  if (Object* cam = camTransform.get()) {
    cam->SetLocalPosition(originalPos);
    cam->SetLocalRotation(restLocalRotation_);
  }
}

}  // namespace ks
