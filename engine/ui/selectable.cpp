/*
 * Turns pointer events into a tint. Enter, exit, down and up adjust two counters, and RefreshTint
 * then picks one colour from the counters and the interactable and enabled state. Whatever changes
 * that state here must call RefreshTint afterwards, or the graphic keeps its old colour.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/ui_class.h"

namespace ks {

void Selectable::Reflect(ClassBuilder<Selectable>& c) {
  c.Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("highlightedColor", &Selectable::highlightedColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor);
}

void Selectable::AddProperties(ClassInfo& c) {
  c.fields.push_back(ui_detail::Property("interactable", &Selectable::interactable, &Selectable::SetInteractable));
}

KS_DEFINE_COMPONENT_AS(Selectable, "Selectable", &Selectable::AddProperties)

Graphic* Selectable::Target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

void Selectable::SetInteractable(bool on) {
  interactable_ = on;
  // Pointers still holding it are forgotten, so after switching back on it stays unpressed until a
  // new press.
  if (!on) pressed_ = hovered_ = 0;
  RefreshTint();
}

void Selectable::RefreshTint() {
  Graphic* g = Target();
  if (!g) return;
  const bool live = isActiveAndEnabled();
  // The order sets the priority: disabled beats pressed, and pressed beats highlighted.
  if (!interactable_) g->SetTint(disabledColor);
  else if (live && pressed_ > 0) g->SetTint(pressedColor);
  else if (live && hovered_ > 0) g->SetTint(highlightedColor);
  else g->SetTint(normalColor);
}

void Selectable::OnEnable() { RefreshTint(); }

void Selectable::OnDisable() {
  pressed_ = hovered_ = 0;
  RefreshTint();
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  ++pressed_;
  RefreshTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  // Unlike a press, a release is counted even when not interactable. It may also arrive after the
  // counters were reset, hence the floor at zero.
  pressed_ = std::max(0, pressed_ - 1);
  RefreshTint();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
  if (!IsInteractable()) return;
  ++hovered_;
  RefreshTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
  hovered_ = std::max(0, hovered_ - 1);
  RefreshTint();
}

}  // namespace ks
