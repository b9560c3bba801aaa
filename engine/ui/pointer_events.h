// Pointer events of the UI. A pointer (a finger or the mouse) that goes down on a raycast
// target sends its events to the nearest object, from the target up through its parents,
// that handles them:
//   down  when it touches; up when it lifts (to the object that got the down, wherever the
//   finger is now); click when it lifts over the object that got the down; drag while it
//   moves (to the object that got the down, even when the finger has left it); enter and
//   exit as it moves on and off objects.
// Each pointer is followed on its own, so one finger can hold a pedal while another turns
// the wheel.
//
// Game components receive them by also deriving from PointerHandler; scene data binds them
// with an EventTrigger component, whose bindings may take the PointerEventData record.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/data/binding.h"

namespace ks {

// What a handler hears about a pointer.
struct PointerEventData {
  static constexpr const char* kRecordName = "PointerEventData";
  static void Reflect(RecordBuilder<PointerEventData>& r);

  int pointerId = 0;
  Vec2 position{0, 0};       // screen pixels, origin bottom-left
  Vec2 delta{0, 0};          // since the last frame
  Vec2 pressPosition{0, 0};  // where it went down
  Ref<Object> pressed;       // the object that got the down (null before it or with none)
  Ref<Object> current;       // the topmost raycast target under the pointer now
};

enum PointerEventKind : unsigned {
  kPointerDown = 1u << 0,
  kPointerUp = 1u << 1,
  kPointerClick = 1u << 2,
  kPointerDrag = 1u << 3,
  kPointerEnter = 1u << 4,
  kPointerExit = 1u << 5,
  kAllPointerEvents = (1u << 6) - 1,
};

// Mixed into a Component: class Steering : public Component, public PointerHandler.
class PointerHandler {
public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnPointerEnter(const PointerEventData&) {}
  virtual void OnPointerExit(const PointerEventData&) {}
  // The events this handler takes; the others pass on to its parents.
  virtual unsigned HandledPointerEvents() const { return kAllPointerEvents; }
};

// Scene-bound pointer events. A binding whose operation takes a PointerEventData gets the
// event's data; one that takes an object gets the trigger's own object. Only events with
// bindings are taken; the others pass on to the parents.
class EventTrigger : public Component, public PointerHandler {
  KS_COMPONENT(EventTrigger, Component)

public:
  Event onPointerDown, onPointerUp, onPointerClick, onDrag, onPointerEnter, onPointerExit;

  void OnPointerDown(const PointerEventData& e) override { Fire(onPointerDown, e); }
  void OnPointerUp(const PointerEventData& e) override { Fire(onPointerUp, e); }
  void OnPointerClick(const PointerEventData& e) override { Fire(onPointerClick, e); }
  void OnDrag(const PointerEventData& e) override { Fire(onDrag, e); }
  void OnPointerEnter(const PointerEventData& e) override { Fire(onPointerEnter, e); }
  void OnPointerExit(const PointerEventData& e) override { Fire(onPointerExit, e); }
  unsigned HandledPointerEvents() const override;

private:
  void Fire(const Event& ev, const PointerEventData& e);
};

}  // namespace ks
