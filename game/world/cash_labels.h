// The live cash labels: CashView and UpdateCash write the player's cash ("TotalCash", in
// decimal digits) into the text widget of their own object every frame. UpdateCash also
// closes the panel it sits in (DestroyMe destroys its object's root), which is how the
// not-enough-cash panel closes itself.
// Depends on ks_core and ks_prefs; the text widget is any component of the object with a
// string field "text".
#pragma once
#include <string>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

// Writes "TotalCash" into the text of `label`, unless it shows that already.
void ShowTotalCash(Object& label, NameLink& link);

class CashView : public Component {
  KS_COMPONENT(CashView, Component)

public:
  void Update() override;

private:
  NameLink link_{"CashView"};
};

class UpdateCash : public Component {
  KS_COMPONENT(UpdateCash, Component)

public:
  void Update() override;
  void DestroyMe();

private:
  NameLink link_{"UpdateCash"};
};

}  // namespace ks
