// The coordinator: the hand-back after a passenger animation, the level completion after the
// last drop, and the cash and recovery operations of the breakdown panels.
#include "game/level/general_game_handler.h"

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/level/cash_messages.h"

namespace ks {

bool GeneralGameHandler::ReEnableBus = false;
bool GeneralGameHandler::ShowLevelComplete = false;

void GeneralGameHandler::Reflect(ClassBuilder<GeneralGameHandler>& c) {
  c.Field("Bus", &GeneralGameHandler::Bus)
      .Field("MyCanvas", &GeneralGameHandler::MyCanvas)
      .Field("PayCanvas", &GeneralGameHandler::PayCanvas)
      .Field("PauseCanvas", &GeneralGameHandler::PauseCanvas)
      .Field("ReturnObjectMain", &GeneralGameHandler::ReturnObjectMain)
      .Static("ReEnableBus", &GeneralGameHandler::ReEnableBus)
      .Static("ShowLevelComplete", &GeneralGameHandler::ShowLevelComplete);
  using Self = GeneralGameHandler;
  c.Op("ShowDropNotification", &Self::ShowDropNotification)
      .Op("SubtractOneGrandCash", &Self::SubtractOneGrandCash)
      .Op("SOSSelectionMenu", &Self::SOSSelectionMenu)
      .Op("SOSAndRenew", &Self::SOSAndRenew)
      .Op("ShowOtherMenu", &Self::ShowOtherMenu)
      .Op("ShowControlCanvas", &Self::ShowControlCanvas)
      .Op("showPayCanvas", &Self::showPayCanvas)
      .Op("FuelRefill", &Self::FuelRefill);
}
KS_DEFINE_COMPONENT(GeneralGameHandler)

void GeneralGameHandler::Start() {
  // A freshly loaded level never inherits a hand-back or a completion of the last one.
  ReEnableBus = false;
  ShowLevelComplete = false;
  MyCanvas = engine().FindWithTag("Canvas");
  if (!MyCanvas) link_.Miss("canvas", "no active object tagged Canvas (the driving HUD) at start");
}

void GeneralGameHandler::Update() {
  if (ReEnableBus) HandBack();
  if (ShowLevelComplete) {
    ShowLevelComplete = false;
    link_.Call(Director(), "LevelComplete");
  }
}

// ---- passenger trips ------------------------------------------------------------------------

void GeneralGameHandler::HandBack() {
  // Every step stands alone: a missing object skips its own step, never the ones after it,
  // so the player always gets the HUD and the engine key back.
  if (Object* hud = MyCanvas.get()) hud->SetActive(true);
  ReEnableBus = false;
  if (Object* bus = Bus.get())
    bus->SetActive(true);
  else
    link_.Miss("bus", "Bus is not set: the bus is not activated at hand-back");

  const std::optional<int> camNum = link_.GetStaticInt("SceneHandler", "CamNum");
  if (camNum) RestoreCamera(*camNum);

  if (Object* anim = engine().FindWithTag("Animation")) engine().Destroy(anim);
  link_.Set(PlayerBusControl(), "SystemPause", Value(false));
}

void GeneralGameHandler::RestoreCamera(int camNum) {
  if (camNum < 0 || camNum > 2) return;  // not a view: nothing is switched
  Engine& e = engine();
  auto first = [&](const char* rig) -> Object* { return link_.Child(e.Find(rig), 0, Cat("first child of ", rig)); };
  auto set = [](Object* o, bool on) {
    if (o) o->SetActive(on);
  };
  Object* far = first("FarCam");
  Object* chase = first("ChaseCamera");
  Object* player = e.FindWithTag("Player");
  Object* cockpit = player ? player->Find("SecondCamera") : nullptr;
  if (!cockpit) cockpit = NameLink::FindBelow(player, "SecondCamera");
  if (!cockpit) link_.Miss("cockpit", "no SecondCamera below the object tagged Player");

  set(far, camNum == 2);
  set(cockpit, camNum == 1);
  set(chase, camNum == 0);
  // The dashboard belongs to the cockpit view; the outside views leave it as it is.
  if (camNum == 1) set(link_.Child(MyCanvas.get(), "DashBoard"), true);
}

void GeneralGameHandler::ShowDropNotification() { link_.Call(link_.Find(gameObject(), "SceneHandler"), "ShowDropNotification"); }

// ---- cash and recovery ----------------------------------------------------------------------

bool GeneralGameHandler::Charge(int price) {
  const int cash = PlayerPrefs::GetInt("TotalCash");
  if (cash < price) {
    showPayCanvas();
    return false;
  }
  // A charge that the store did not keep would hand out the service for nothing, or take
  // the cash twice on a retry: nothing is done then.
  if (!PlayerPrefs::SetInt("TotalCash", cash - price)) {
    Log::Error("GeneralGameHandler: the charge of ", price, " could not be stored; nothing is bought");
    return false;
  }
  return true;
}

void GeneralGameHandler::SubtractOneGrandCash(Object* ReturnObject) {
  ReturnObjectMain = ReturnObject;
  if (!Charge(kEmergencyServicePrice)) return;

  // The animation is chosen by the tank as it is now, before it is filled below. Bus and the
  // "Player" are the same bus; without Bus set the cash just taken must still buy the service.
  Object* bus = Bus.get();
  if (!bus) {
    link_.Miss("bus:sos", "Bus is not set: the emergency service goes to the object tagged Player");
    bus = engine().FindWithTag("Player");
  }
  link_.CallOn(bus, "Bus_Control", "SOS_AnimationRun");
  link_.Call(PlayerBusControl(), "Fuel_Reset");

  if (Object* options = OptionsPanel()) options->SetActive(false);
  if (Object* hud = MyCanvas.get()) hud->SetActive(true);
  ClosePauseScreen();
  // The breakdown panel goes with the paid service: left up over a bus that the service
  // restores, it would offer to charge for a recovery again.
  if (Object* damaged = engine().FindWithTag("DamagedCanvas")) engine().Destroy(damaged);
  link_.SetStatic("Bus_Control", "DamagePanelShown", Value(false));
}

void GeneralGameHandler::SOSSelectionMenu(bool flag) {
  if (flag && !Charge(kImmediateRecoveryPrice)) return;
  if (Object* options = OptionsPanel()) options->SetActive(false);
  SOSAndRenew();
}

void GeneralGameHandler::SOSAndRenew() {
  if (Object* hud = MyCanvas.get()) hud->SetActive(true);
  ClosePauseScreen();
  if (Object* damaged = engine().FindWithTag("DamagedCanvas")) engine().Destroy(damaged);
  link_.Call(PlayerBusControl(), "SOS_Function");
  link_.SetStatic("Bus_Control", "DamagePanelShown", Value(false));
}

void GeneralGameHandler::ShowOtherMenu() {
  if (Object* options = OptionsPanel()) options->SetActive(true);
}

void GeneralGameHandler::ShowControlCanvas() {
  if (Object* options = OptionsPanel()) options->SetActive(false);
  const Object* pause = PauseCanvas.get();
  if (pause && pause->activeInHierarchy()) return;  // the HUD stays hidden under the pause screen
  if (Object* hud = MyCanvas.get()) hud->SetActive(true);
}

void GeneralGameHandler::showPayCanvas() {
  if (!PayCanvas) {
    link_.Miss("paycanvas", "PayCanvas is not set: the not-enough-cash panel cannot be shown");
    return;
  }
  Object* panel = engine().Instantiate(*PayCanvas);
  // A panel of another layout may lack any of these texts; it keeps its own then.
  const std::string& language = engine().device().systemLanguage();
  const std::pair<const char*, CashMessage> texts[] = {{"Title", CashMessage::NotEnoughCashTitle},
                                                       {"Message", CashMessage::NotEnoughCashText},
                                                       {"OkLabel", CashMessage::Ok}};
  for (const auto& [name, message] : texts)
    if (Object* label = NameLink::FindBelow(panel, name)) link_.SetText(label, ChooseText(Message(message), language));
}

void GeneralGameHandler::FuelRefill() { link_.Call(PlayerBusControl(), "Fuel_Reset"); }

// ---- helpers --------------------------------------------------------------------------------

void GeneralGameHandler::ClosePauseScreen() {
  Object* pause = PauseCanvas.get();
  if (!pause || !pause->activeInHierarchy()) return;
  engine().time().SetTimeScale(1);
  pause->SetActive(false);
}

Object* GeneralGameHandler::OptionsPanel() {
  Object* popUp = engine().Find("PopUpNotification");
  if (!popUp) {
    link_.Miss("popup", "no PopUpNotification (the recovery options panel is its child 5)");
    return nullptr;
  }
  return link_.Child(popUp, 5, "recovery options panel");
}

Component* GeneralGameHandler::PlayerBusControl() { return link_.Find(engine().FindWithTag("Player"), "Bus_Control"); }

Component* GeneralGameHandler::Director() { return link_.Find(engine().Find("SceneHandler"), "SceneHandler"); }

}  // namespace ks
