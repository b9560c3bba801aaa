// CanvasControlls: the gauges refreshed every 0.2 s and the indicator toggles.
#include <cmath>

#include "game/vehicle/canvas_controlls.h"
#include "game/vehicle/canvas_controlls_detail.h"

namespace ks {

using hud_detail::ImageOf;
using hud_detail::NeedComponent;

// ---- gauges ------------------------------------------------------------------------------

void CanvasControlls::UpdateInfo() {
  const Component* bus = &Bus();
  const std::optional<double> fuel = link_.GetNumber(bus, "fuel");
  const std::optional<double> maxFuel = link_.GetNumber(bus, "MaxFuel");
  if (!fuel || !maxFuel) return;
  // Before the level director has filled the tank there is no tank size to divide by.
  const float fuelShare = *maxFuel > 0 ? float(*fuel) / float(*maxFuel) : 0;
  FuelBar->SetFillAmount(fuelShare);
  FuelBar2->SetFillAmount(fuelShare);

  // The image keeps its fill within 0..1, so the face is chosen from the value read back.
  HealthBar->SetFillAmount(float(kBumpsToUnhappy - CustomerStatisfactionlevel) / float(kBumpsToUnhappy));
  const float mood = HealthBar->fillAmount();
  if (mood == 1) ShowGearSprite(SmiliesImage, 4);
  if (mood <= 0.5f) ShowGearSprite(SmiliesImage, 5);
  if (mood == 0) ShowGearSprite(SmiliesImage, 6);

  const std::optional<double> health = link_.GetNumber(bus, "Health");
  if (!health) return;
  HealthBar2->SetFillAmount(float(*health) / 100);

  const std::optional<double> read = link_.GetNumber(bus, "Speed");
  if (!read) return;
  const float speed = float(*read);
  const std::string shown = Cat(std::lround(speed * 3));
  SpeedText->text = shown;
  if (Dashboard->activeSelf()) SpeedText2->text = shown;
  SpeedBar->SetFillAmount(MaxSpeed > 0 ? speed / MaxSpeed : 0);

  ShowCracks();
}

void CanvasControlls::ShowCracks() {
  Object* glass[4] = {&*Glass1, &*Glass2, &*Glass3, &*Glass4};
  const std::optional<double> read = link_.GetNumber(&Bus(), "Health");
  if (!read) return;
  const float health = float(*read);
  int band = -1;  // none
  if (Dashboard->activeSelf() && health <= 80) band = health > 60 ? 0 : health > 40 ? 1 : health > 0 ? 2 : 3;
  if (band >= 0 && glass[band]->activeSelf()) return;  // this band already shows
  for (int i = 0; i < 4; ++i) glass[i]->SetActive(i == band);
}

// ---- indicator toggles -------------------------------------------------------------------

struct CanvasControlls::IndicatorSide {
  const char* name;
  const char* name2;
  const char* flag;
  const char* blinkOn;
  Ref<Toggle> CanvasControlls::*button;
  Ref<Toggle> CanvasControlls::*button2;
  std::shared_ptr<Sprite> CanvasControlls::*onSprite;
  std::shared_ptr<Sprite> CanvasControlls::*offSprite;
  Ref<Toggle> CanvasControlls::*others[4];  // switched off when this one goes on
};

namespace {
using CC = CanvasControlls;
}  // namespace

void CanvasControlls::SwapToggleSprite(Object* Self) {
  static const IndicatorSide kSides[] = {
      {"RightIndicator", "RightIndicator2", "RightIndFlag", "RightIndOn", &CC::RightIndButton, &CC::RightIndButton2,
       &CC::RightIndicatorOn, &CC::RightIndicatorOff,
       {&CC::LeftIndButton, &CC::LeftIndButton2, &CC::DblIndButton, &CC::DblIndButton2}},
      {"LeftIndicator", "LeftIndicator2", "LeftIndFlag", "LeftIndOn", &CC::LeftIndButton, &CC::LeftIndButton2,
       &CC::LeftIndicatorOn, &CC::LeftIndicatorOff,
       {&CC::RightIndButton, &CC::RightIndButton2, &CC::DblIndButton, &CC::DblIndButton2}},
      {"DblIndicator", "DblIndicator2", "DblIndFlag", "DblIndOn", &CC::DblIndButton, &CC::DblIndButton2,
       &CC::DblIndicatorOn, &CC::DblIndicatorOff,
       {&CC::RightIndButton, &CC::RightIndButton2, &CC::LeftIndButton, &CC::LeftIndButton2}},
  };
  if (!Self) return;
  for (const IndicatorSide& side : kSides)
    if (Self->name() == side.name || Self->name() == side.name2) {
      SwitchIndicator(side, NeedComponent<Toggle>(*Self));
      return;
    }
}

void CanvasControlls::SwitchIndicator(const IndicatorSide& side, Toggle& self) {
  Component& bus = Bus();
  if (self.isOn()) {
    // Switching the twin toggle on below runs this handler again for it; the blink cycle is
    // started only by the first of the two, or two cycles would tick on top of each other.
    const std::optional<bool> alreadyOn = link_.GetBool(&bus, side.flag);
    if (!alreadyOn || !link_.Set(&bus, side.flag, Value(true))) return;
    if (!*alreadyOn) link_.Call(&bus, side.blinkOn);
    for (Ref<Toggle> CanvasControlls::*other : side.others) (this->*other)->SetIsOn(false);
    (this->*side.button)->SetIsOn(true);
    (this->*side.button2)->SetIsOn(true);
    ImageOf(*(this->*side.button)).sprite = this->*side.onSprite;
  } else {
    (this->*side.button)->SetIsOn(false);
    (this->*side.button2)->SetIsOn(false);
    if (!link_.Set(&bus, side.flag, Value(false))) return;
    ImageOf(*(this->*side.button)).sprite = this->*side.offSprite;
  }
}

}  // namespace ks
