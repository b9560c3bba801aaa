// Selectable: the shared part of buttons, toggles and sliders. It can be made
// non-interactable (it then ignores pointers and shows its disabled colour) and tints its
// target graphic (by default the graphic on its own object) by state: normal, highlighted
// while a pointer is on it, pressed while a pointer holds it, disabled.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace ks {

class Selectable : public Component, public PointerHandler {
  KS_COMPONENT(Selectable, Component)

public:
  Ref<Graphic> targetGraphic;  // null: the Graphic on this object
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }
  bool isPressed() const { return pressed_ > 0; }

  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  unsigned HandledPointerEvents() const override { return kPointerDown | kPointerUp | kPointerEnter | kPointerExit; }

  static void AddProperties(ClassInfo& c);

protected:
  Graphic* Target() const;
  void RefreshTint();

private:
  bool interactable_ = true;
  int pressed_ = 0;  // pointers holding it
  int hovered_ = 0;  // pointers on it
};

}  // namespace ks
