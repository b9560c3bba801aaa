/*
 * Connects pointer events to bindings stored in scene data. The dispatcher asks
 * HandledPointerEvents which kinds an EventTrigger takes, then calls the matching handler, which
 * passes its event to Fire to run the bindings.
 */
#include "engine/ui/pointer_events.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_event.h"

namespace ks {

void PointerEventData::Reflect(RecordBuilder<PointerEventData>& r) {
  r.Field("pointerId", &PointerEventData::pointerId)
      .Field("position", &PointerEventData::position)
      .Field("delta", &PointerEventData::delta)
      .Field("pressPosition", &PointerEventData::pressPosition)
      .Field("pressed", &PointerEventData::pressed)
      .Field("current", &PointerEventData::current);
}

void EventTrigger::Reflect(ClassBuilder<EventTrigger>& c) {
  c.Field("onPointerDown", &EventTrigger::onPointerDown)
      .Field("onPointerUp", &EventTrigger::onPointerUp)
      .Field("onPointerClick", &EventTrigger::onPointerClick)
      .Field("onDrag", &EventTrigger::onDrag)
      .Field("onPointerEnter", &EventTrigger::onPointerEnter)
      .Field("onPointerExit", &EventTrigger::onPointerExit);
}
KS_DEFINE_COMPONENT(EventTrigger)

unsigned EventTrigger::HandledPointerEvents() const {
  // Worked out from the bindings on each call, so a change to them counts at once. Bindings on
  // down and drag alone give 1 | 8 = 9.
  unsigned m = 0;
  if (!onPointerDown.empty()) m |= kPointerDown;
  if (!onPointerUp.empty()) m |= kPointerUp;
  if (!onPointerClick.empty()) m |= kPointerClick;
  if (!onDrag.empty()) m |= kPointerDrag;
  if (!onPointerEnter.empty()) m |= kPointerEnter;
  if (!onPointerExit.empty()) m |= kPointerExit;
  return m;
}

void EventTrigger::Fire(const Event& ev, const PointerEventData& e) {
  // Being in the world is checked before the object and engine are used below.
  if (ev.empty() || !inWorld()) return;
  UiEventArgs args;
  args.self = gameObject();
  // Points at the caller's record, so it is valid only during this call.
  args.pointer = &e;
  InvokeUiEvent(ev, engine(), args);
}

}  // namespace ks
