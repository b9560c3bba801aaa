#include "game/world/cash_labels.h"

#include "engine/prefs/player_prefs.h"

namespace ks {

void ShowTotalCash(Object& label, NameLink& link) {
  const std::string cash = std::to_string(PlayerPrefs::GetInt("TotalCash"));
  // Rewriting an unchanged text would make the widget lay it out again every frame.
  if (link.GetText(&label) != cash) link.SetText(&label, cash);
}

void CashView::Reflect(ClassBuilder<CashView>&) {}
KS_DEFINE_COMPONENT(CashView)

void CashView::Update() { ShowTotalCash(object(), link_); }

void UpdateCash::Reflect(ClassBuilder<UpdateCash>& c) { c.Op("DestroyMe", &UpdateCash::DestroyMe); }
KS_DEFINE_COMPONENT(UpdateCash)

void UpdateCash::Update() { ShowTotalCash(object(), link_); }

void UpdateCash::DestroyMe() { engine().Destroy(object().root()); }

}  // namespace ks
