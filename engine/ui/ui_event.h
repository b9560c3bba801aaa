// Running a UI control's event bindings. Each binding whose operation takes an argument and
// names no fixed one gets the argument that suits its operation: the control's own object
// for an object or component parameter (a toggle handler that tells toggles apart by their
// object), the pointer data for a PointerEventData parameter, otherwise the control's value
// (a toggle's state, a slider's value).
#pragma once
#include "engine/core/value.h"
#include "engine/data/binding.h"

namespace ks {

class Engine;
class Object;
struct PointerEventData;

struct UiEventArgs {
  Value state;                                // bool or float; empty for none
  Object* self = nullptr;                     // the control's object
  const PointerEventData* pointer = nullptr;  // for pointer events
};

void InvokeUiEvent(const Event& event, Engine& engine, const UiEventArgs& args);

}  // namespace ks
