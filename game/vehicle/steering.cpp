#include "game/vehicle/steering.h"

#include <algorithm>
#include <cmath>

namespace ks {

void Steering::Reflect(ClassBuilder<Steering>& c) {
  c.Field("UI_Element", &Steering::UI_Element)
      .Field("rectT", &Steering::rectT)
      .Field("centerPoint", &Steering::centerPoint)
      .Field("maximumSteeringAngle", &Steering::maximumSteeringAngle)
      .Field("wheelReleasedSpeed", &Steering::wheelReleasedSpeed)
      .Field("wheelAngle", &Steering::wheelAngle)
      .Field("wheelPrevAngle", &Steering::wheelPrevAngle)
      .Field("wheelBeingHeld", &Steering::wheelBeingHeld)
      .Op("PressEvent", &Steering::PressEvent)
      .Op("DragEvent", &Steering::DragEvent)
      .Op("ReleaseEvent", &Steering::ReleaseEvent)
      .Op("UpdateRect", &Steering::UpdateRect);
}
KS_DEFINE_COMPONENT(Steering)

void Steering::Start() {
  rectT.reset(UI_Element->GetComponent<UIRect>());
  UpdateRect();
}

void Steering::UpdateRect() {
  Vec2 corners[4];
  rectT->GetWorldCorners(corners);
  const float width = corners[2].x - corners[0].x;
  const float height = corners[2].y - corners[0].y;
  centerPoint = {corners[0].x + width / 2, corners[2].y - height / 2};
}

float Steering::PointerAngle(Vec2 screen) const {
  const Vec2 d = screen - centerPoint;
  const float len = glm::length(d);
  if (!(len > 0)) return 0;
  // d · (0, 1) / |d|, kept inside acos's domain against rounding.
  return std::acos(std::clamp(d.y / len, -1.0f, 1.0f)) * kRad2Deg;
}

void Steering::PressEvent(const PointerEventData& eventData) {
  wheelBeingHeld = true;
  wheelPrevAngle = PointerAngle(eventData.position);
}

void Steering::DragEvent(const PointerEventData& eventData) {
  const Vec2 p = eventData.position;
  const float a = PointerAngle(p);
  if (glm::length(p - centerPoint) > kDeadZonePixels) {
    const float d = a - wheelPrevAngle;
    // The angle from "up" is unsigned, so its growth means clockwise on the right half and
    // counter-clockwise on the left.
    if (p.x > centerPoint.x)
      wheelAngle += d;
    else
      wheelAngle -= d;
  }
  wheelAngle = std::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
  wheelPrevAngle = a;
}

void Steering::ReleaseEvent(const PointerEventData& eventData) {
  DragEvent(eventData);
  wheelBeingHeld = false;
}

float Steering::GetClampedValue() const {
  // A wheel without any lock cannot be turned; reading it as centred keeps a bad scene value
  // from feeding a division by zero into the bus's steering.
  if (!(maximumSteeringAngle > 0)) return 0;
  return wheelAngle / maximumSteeringAngle;
}

void Steering::Update() {
  if (!wheelBeingHeld && wheelAngle != 0) {
    const float s = wheelReleasedSpeed * engine().time().deltaTime();
    if (s > std::abs(wheelAngle))
      wheelAngle = 0;
    else
      wheelAngle -= wheelAngle > 0 ? s : -s;
  }
  // Without a wheel image (reported once by the start-up) the angle still springs back.
  if (UIRect* rect = rectT.get()) rect->object().SetLocalEulerAngles({0, 0, -wheelAngle});
}

}  // namespace ks
