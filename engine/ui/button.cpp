/*
 * Sends pointer clicks and calls by name through Press, which stops a non-interactable button
 * before its bindings run with the button's own object as self.
 */
#include "engine/ui/button.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_event.h"

namespace ks {

void Button::Reflect(ClassBuilder<Button>& c) { c.Field("onClick", &Button::onClick).Op("Press", &Button::Press); }
KS_DEFINE_COMPONENT(Button)

void Button::Press() {
  if (!IsInteractable()) return;
  UiEventArgs args;
  args.self = gameObject();
  InvokeUiEvent(onClick, engine(), args);
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace ks
