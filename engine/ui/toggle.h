// Toggle: an on/off control. A tap flips it; SetIsOn (also the operation "SetIsOn", which the
// harness uses) sets it. Every change of state runs onValueChanged, whose bindings get the
// state or, for an object parameter, the toggle's own object, so a handler shared by several
// toggles knows which one changed and a toggle switched from inside a handler re-enters it
// with its own object. Setting the state it already has runs nothing, which is what ends
// such chains. Toggles in a group with allowSwitchOff false keep exactly one on.
// The reflected field "isOn" sets the state quietly (scene data, prefab copies).
#pragma once
#include <vector>

#include "engine/data/binding.h"
#include "engine/ui/selectable.h"

namespace ks {

class Toggle;

class ToggleGroup : public Component {
  KS_COMPONENT(ToggleGroup, Component)

public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  bool AnyTogglesOnExcept(const Toggle* t) const;
  // Turns every other member off (each running its own event).
  void NotifyToggleOn(Toggle* on);
  void Register(Toggle* t);
  void Unregister(Toggle* t);

private:
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable {
  KS_COMPONENT(Toggle, Selectable)

public:
  Ref<ToggleGroup> group;
  Ref<Graphic> graphic;  // the check mark: shown while on
  Event onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(const PointerEventData& e) override;
  unsigned HandledPointerEvents() const override { return Selectable::HandledPointerEvents() | kPointerClick; }

  static void AddProperties(ClassInfo& c);
  // How deep handlers may switch this toggle from inside its own event before the chain is
  // cut with a log line (a binding that flips it back and forth forever).
  static constexpr int kMaxNesting = 8;

private:
  void Set(bool on, bool notify);
  void RefreshGraphic();

  bool isOn_ = true;
  int nesting_ = 0;
  Ref<ToggleGroup> registeredIn_;
};

}  // namespace ks
