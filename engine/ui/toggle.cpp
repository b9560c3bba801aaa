/*
 * Switches an on/off control and keeps its group consistent. A tap, SetIsOn and the isOn property
 * all end in Set, which checks the group's rule, stores the state, updates the check mark, has the
 * group turn its other members off and last runs the toggle's own event. Toggles join their group
 * when enabled and leave it when disabled.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/ui_class.h"
#include "engine/ui/ui_event.h"

namespace ks {

void ToggleGroup::Reflect(ClassBuilder<ToggleGroup>& c) { c.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
KS_DEFINE_COMPONENT(ToggleGroup)

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t.get() && t->isOn(); });
}

bool ToggleGroup::AnyTogglesOnExcept(const Toggle* except) const {
  return std::any_of(toggles_.begin(), toggles_.end(), [except](const Ref<Toggle>& t) { return t.get() && t.get() != except && t->isOn(); });
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
  const std::vector<Ref<Toggle>> members = toggles_;  // handlers may join or leave the group
  for (const Ref<Toggle>& r : members)
    if (Toggle* t = r.get(); t && t != on) t->SetIsOn(false);
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [t](const Ref<Toggle>& r) { return !r.get() || r.get() == t; }),
                 toggles_.end());
}

void Toggle::Reflect(ClassBuilder<Toggle>& c) {
  c.Field("group", &Toggle::group)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Op("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::AddProperties(ClassInfo& c) {
  c.fields.push_back(ui_detail::Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify));
}

KS_DEFINE_COMPONENT_AS(Toggle, "Toggle", &Toggle::AddProperties)

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  // The group counts only while this toggle is active and enabled; otherwise it can go off as the
  // last one, and going on turns no other member off.
  ToggleGroup* g = isActiveAndEnabled() ? group.get() : nullptr;
  // The last toggle on in a group that must keep one stays on.
  if (!on && g && !g->allowSwitchOff && !g->AnyTogglesOnExcept(this)) return;
  // Stored before the group is told: when B goes on, A's SetIsOn(false) must find B on in
  // AnyTogglesOnExcept(A), or a group that keeps one on would refuse to turn A off.
  isOn_ = on;
  RefreshGraphic();
  if (on && g) g->NotifyToggleOn(this);
  if (!notify || !inWorld()) return;
  // Events run at depths 0 to 7; at 8 the state and graphic have already changed, but no binding
  // is run for it.
  if (nesting_ >= kMaxNesting) {
    Log::Error("toggle ", object().Path(), ": its handlers keep switching it; the chain is cut after ", kMaxNesting, " levels");
    return;
  }
  ++nesting_;
  UiEventArgs args;
  // Reads isOn_ rather than `on`: handlers run through NotifyToggleOn may have switched this
  // toggle again.
  args.state = Value(isOn_);
  args.self = gameObject();
  struct Leave {
    int& n;
    ~Leave() { --n; }
  } leave{nesting_};
  InvokeUiEvent(onValueChanged, engine(), args);
}

void Toggle::RefreshGraphic() {
  if (Graphic* g = graphic.get()) g->SetFade(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group.get()) {
    g->Register(this);
    // Remembered because `group` can be reassigned while enabled; OnDisable must leave the group
    // that was joined.
    registeredIn_ = g;
  }
  RefreshGraphic();
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = registeredIn_.get()) g->Unregister(this);
  registeredIn_.reset();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  SetIsOn(!isOn_);
}

}  // namespace ks
