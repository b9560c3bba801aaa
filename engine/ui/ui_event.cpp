#include "engine/ui/ui_event.h"

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/pointer_events.h"

namespace ks {

namespace {

Value ArgumentFor(const EventBinding& b, const UiEventArgs& args) {
  const ClassInfo* cls = ClassRegistry::Find(b.component);
  const OpInfo* op = cls ? cls->FindOp(b.operation) : nullptr;
  if (!op || !op->arg) return args.state;  // Invoke reports what is missing
  switch (op->arg->kind) {
    case Kind::Object:
    case Kind::Component: return Value(ObjectValue{args.self});
    case Kind::Record:
      if (args.pointer && op->arg->name == PointerEventData::kRecordName) return TypeTraits<PointerEventData>::To(*args.pointer);
      return args.state;
    default: return args.state;
  }
}

}  // namespace

void InvokeUiEvent(const Event& event, Engine& engine, const UiEventArgs& args) {
  // A handler may rebind this very event (a menu switching its buttons): run a copy.
  const std::vector<EventBinding> snapshot = event.bindings;
  for (const EventBinding& b : snapshot) b.Invoke(engine, ArgumentFor(b, args));
}

}  // namespace ks
