// Steering: the on-screen steering wheel of the wheel control scheme. It sits on the HUD root
// (tagged "Canvas"); the wheel image it turns is the HUD child "Steering", whose pointer-down,
// drag and pointer-up events are bound in the scene to PressEvent, DragEvent and
// ReleaseEvent. One finger turns the wheel by moving around its centre; released, the wheel
// springs back to the centre at wheelReleasedSpeed. The bus controller reads
// GetClampedValue() (-1 full left .. +1 full right) every physics step.
// Depends on ks_core and ks_ui; knows nothing of the bus.
#pragma once
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_layout.h"

namespace ks {

class Steering : public Component {
  KS_COMPONENT(Steering, Component)

public:
  Ref<UIImage> UI_Element;
  Ref<UIRect> rectT;        // taken from UI_Element at start
  Vec2 centerPoint{0, 0};   // the wheel's centre in screen pixels
  float maximumSteeringAngle = 200;
  float wheelReleasedSpeed = 200;  // degrees per second back towards the centre
  float wheelAngle = 0;            // degrees, positive clockwise (right)
  float wheelPrevAngle = 0;        // pointer angle at the previous event
  bool wheelBeingHeld = false;

  // Within this many pixels of the centre a finger's angle is too unsteady to turn the wheel.
  static constexpr float kDeadZonePixels = 20;

  void Start() override;
  void Update() override;

  void PressEvent(const PointerEventData& eventData);
  void DragEvent(const PointerEventData& eventData);
  void ReleaseEvent(const PointerEventData& eventData);
  // Recomputes centerPoint from the wheel image's screen corners.
  void UpdateRect();
  // wheelAngle / maximumSteeringAngle, in -1..+1.
  float GetClampedValue() const;
  float GetAngle() const { return wheelAngle; }

  // The unsigned angle in degrees (0..180) between the screen's up direction and the
  // direction from centerPoint to `screen`.
  float PointerAngle(Vec2 screen) const;
};

}  // namespace ks
