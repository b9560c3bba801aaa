// GeneralGameHandler: the level's coordinator, beside the level director on the scene object
// "SceneHandler". It takes control back from a passenger animation (the static ReEnableBus,
// set by the animation's end event) and completes the level after the last drop (the static
// ShowLevelComplete), both at its next frame; and it serves the breakdown recovery: the paid
// emergency service (1000 cash), the paid or free immediate recovery (3000 cash or none), the
// recovery options panel (child 5 of "PopUpNotification") and the not-enough-cash panel
// (PayCanvas), whose texts it writes in the player's language (cash_messages.h).
//
// Depends on ks_core and ks_prefs, and on the language rule of this folder. The bus
// controller, the level director and the route line are reached by class and member name
// (NameLink), never by header. A missing object ends that one step with one log line; cash
// is only ever taken when the store has really kept the new amount.
#pragma once
#include <memory>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

class GeneralGameHandler : public Component {
  KS_COMPONENT(GeneralGameHandler, Component)

public:
  // ---- passenger trips
  Ref<Object> Bus;       // the player's bus (with Bus_Control); set in the scene
  Ref<Object> MyCanvas;  // the driving HUD, found at start (tag "Canvas")
  // Hand control back to the player at the next frame.
  static bool ReEnableBus;
  // Complete the level at the next frame (after a hand-back in the same frame).
  static bool ShowLevelComplete;

  // ---- cash and recovery
  std::shared_ptr<Prefab> PayCanvas;  // the not-enough-cash panel; set in the scene
  Ref<Object> PauseCanvas;            // the pause screen; set in the scene
  Ref<Object> ReturnObjectMain;       // what the last SubtractOneGrandCash was given

  // The prices, in the game's own cash ("TotalCash").
  static constexpr int kEmergencyServicePrice = 1000;
  static constexpr int kImmediateRecoveryPrice = 3000;

  void Start() override;
  void Update() override;

  // ---- operations (buttons, animation ends, other components)
  void ShowDropNotification();
  void SubtractOneGrandCash(Object* ReturnObject);
  void SOSSelectionMenu(bool flag);
  void SOSAndRenew();
  void ShowOtherMenu();
  void ShowControlCanvas();
  void showPayCanvas();
  // The station refuel's fill: the tank of the "Player" becomes full.
  void FuelRefill();

private:
  void HandBack();
  void RestoreCamera(int camNum);
  // Takes `price` from "TotalCash"; false (and nothing taken) when the cash does not reach,
  // in which case the not-enough-cash panel is up, or when the store refused the new amount.
  bool Charge(int price);
  // The pause screen, if it is open, closes and the game runs again.
  void ClosePauseScreen();
  Object* OptionsPanel();
  Component* PlayerBusControl();
  Component* Director();

  NameLink link_{"GeneralGameHandler"};
};

}  // namespace ks
