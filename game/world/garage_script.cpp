#include "game/world/garage_script.h"

#include "engine/physics/collider.h"

namespace ks {

void GarageScript::Awake() { door = gameObject()->Find("Door"); }

// A movement still running the other way is cancelled: left running, the two chains would
// undo each other's steps and hold the door half open, rescheduling forever.
void GarageScript::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag("BusBase")) return;
  CancelInvoke("CloseTheDoor");
  CancelInvoke("OpenTheDoor");
  OpenTheDoor();
}

void GarageScript::OnTriggerExit(Collider& other) {
  if (!other.CompareTag("BusBase")) return;
  CancelInvoke("OpenTheDoor");
  CancelInvoke("CloseTheDoor");
  CloseTheDoor();
}

namespace {
// Steps of 0.1 in single precision do not add up to whole numbers from every starting point
// (reopened after three closing steps, the door would end at -0.1, mirrored), so a step that
// ends within a thousandth of the end stops there. Full movements keep their ten steps.
constexpr float kStep = 0.1f;
constexpr float kSnap = 0.001f;
}  // namespace

void GarageScript::OpenTheDoor() {
  const float z = door->localScale().z;
  if (z > 0) {
    const float next = z - kStep;
    door->SetLocalScale({1, 1, next < kSnap ? 0.0f : next});
    Invoke("OpenTheDoor", 0.1f);
  }
}

void GarageScript::CloseTheDoor() {
  const float z = door->localScale().z;
  if (z < 1) {
    const float next = z + kStep;
    door->SetLocalScale({1, 1, next > 1 - kSnap ? 1.0f : next});
    Invoke("CloseTheDoor", 0.1f);
  }
}

void GarageScript::Reflect(ClassBuilder<GarageScript>& c) {
  c.Field("door", &GarageScript::door)
      .Op("OpenTheDoor", &GarageScript::OpenTheDoor)
      .Op("CloseTheDoor", &GarageScript::CloseTheDoor);
}
KS_DEFINE_COMPONENT(GarageScript)

}  // namespace ks
