// Button: runs its onClick bindings when a pointer that went down on it lifts over it. A
// non-interactable button ignores taps (and still covers what lies under it).
#pragma once
#include "engine/data/binding.h"
#include "engine/ui/selectable.h"

namespace ks {

class Button : public Selectable {
  KS_COMPONENT(Button, Selectable)

public:
  Event onClick;

  // What a tap does, also callable by name ("Press").
  void Press();

  void OnPointerClick(const PointerEventData& e) override;
  unsigned HandledPointerEvents() const override { return Selectable::HandledPointerEvents() | kPointerClick; }
};

}  // namespace ks
