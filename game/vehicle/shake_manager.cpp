/*
 * Switches the main camera's CameraShake on when a solid collider enters the zone, and off again
 * at the delayed GetRidOFFShake or at an exit, whichever comes first.
 */
#include "game/vehicle/shake_manager.h"

#include "engine/physics/collider.h"
#include "game/vehicle/canvas_controlls.h"

namespace ks {

void ShakeManager::Reflect(ClassBuilder<ShakeManager>& c) {
  // OnTriggerEnter passes this same string to Invoke, so the two must change together.
  c.Field("camera_shake", &ShakeManager::camera_shake).Op("GetRidOFFShake", &ShakeManager::GetRidOFFShake);
}
KS_DEFINE_COMPONENT(ShakeManager)

void ShakeManager::Start() {
  if (Object* cam = engine().FindWithTag("MainCamera")) camera_shake.reset(cam->GetComponent<CameraShake>());
}

void ShakeManager::OnTriggerEnter(Collider& other) {
  if (other.isTrigger() || other.CompareTag("EnvBoundary") || other.CompareTag("CarBack")) return;
  CameraShake* shake = camera_shake.get();
  // Without a shake component the bump is not counted either.
  if (!shake) return;
  shake->SetEnabled(true);
  Invoke("GetRidOFFShake", kBumpShakeSeconds);
  shake->shakeDuration = kBumpShakeSeconds;
  // A wrecked bus (health 0 or below: a crash can take it under 0) has no passengers left
  // to upset.
  const std::optional<double> health = link_.GetNumber(link_.Find(engine().FindWithTag("Player"), peers.bus), "Health");
  // The counter is static, shared with the HUD: UpdateInfo subtracts it from kBumpsToUnhappy, so a
  // higher value means a lower mood. Unreadable health counts nothing.
  if (health && *health > 0) ++CanvasControlls::CustomerStatisfactionlevel;
}

void ShakeManager::OnTriggerExit(Collider&) {
  if (CameraShake* shake = camera_shake.get()) shake->SetEnabled(false);
}

void ShakeManager::GetRidOFFShake() {
  if (CameraShake* shake = camera_shake.get()) shake->SetEnabled(false);
}

}  // namespace ks
