// The bus's headlights, indicators, hazard lights and reverse beeper: lamps under the bus's
// "Light" child and icons on the cockpit dashboard, switched on and off by calls scheduled by
// name, lit and dark for half a period each. A cycle keeps re-arming while its flag (or, for
// the beeper, reverse gear) is set and ends at the next dark phase after it is cleared.
#include "engine/core/object.h"
#include "game/vehicle/bus_control.h"

namespace ks {

namespace {

void Show(const Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->SetActive(on);
}

// An icon's first child is its lit state.
void Light(const Ref<Object>& icon, bool on) {
  if (Object* p = icon.get())
    if (Object* lit = p->GetChild(0)) lit->SetActive(on);
}

}  // namespace

void Bus_Control::HeadLight() {
  headlightStatus = !headlightStatus;
  Show(Head1, headlightStatus);
}

// A toggle switched on again while its cycle still runs must not start a second cycle
// beside it (two ticks per flash, lamps out of step): a pending phase of the same cycle means
// it is running, and with the flag set it carries on by itself.

void Bus_Control::RightIndOn() {
  if (IsInvoking("RightIndOff") || IsInvoking("RightIndOn")) return;
  CanvasSound("PlayIndicatorSound");
  Light(RightIndImage, true);
  Show(RightInd, true);
  Invoke("RightIndOff", kBlinkHalfPeriod);
}

void Bus_Control::RightIndOff() {
  Light(RightIndImage, false);
  Show(RightInd, false);
  if (RightIndFlag) Invoke("RightIndOn", kBlinkHalfPeriod);
}

void Bus_Control::LeftIndOn() {
  if (IsInvoking("LeftIndOff") || IsInvoking("LeftIndOn")) return;
  CanvasSound("PlayIndicatorSound");
  Light(LeftIndImage, true);
  Show(LeftInd, true);
  Invoke("LeftIndOff", kBlinkHalfPeriod);
}

void Bus_Control::LeftIndOff() {
  Light(LeftIndImage, false);
  Show(LeftInd, false);
  if (LeftIndFlag) Invoke("LeftIndOn", kBlinkHalfPeriod);
}

void Bus_Control::DblIndOn() {
  if (IsInvoking("DblIndOff") || IsInvoking("DblIndOn")) return;
  CanvasSound("PlayIndicatorSound");
  Light(DblIndImage, true);
  Light(LeftIndImage, true);
  Light(RightIndImage, true);
  Show(LeftInd, true);
  Show(RightInd, true);
  Invoke("DblIndOff", kBlinkHalfPeriod);
}

void Bus_Control::DblIndOff() {
  Light(LeftIndImage, false);
  Light(RightIndImage, false);
  Show(LeftInd, false);
  Show(RightInd, false);
  // The hazard icon stays lit for as long as the hazard lights are on; only the arrows blink.
  if (DblIndFlag)
    Invoke("DblIndOn", kBlinkHalfPeriod);
  else
    Light(DblIndImage, false);
}

void Bus_Control::ReverseIndOn() {
  SceneHandlerSound("PlayReverseSound");
  Invoke("ReverseIndOff", kBlinkHalfPeriod);
}

void Bus_Control::ReverseIndOff() {
  if (Reversemode)
    Invoke("ReverseIndOn", kBlinkHalfPeriod);
  else
    reverseLightCheck = false;
}

}  // namespace ks
