#include "game/level/pause_canvas_controller.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "game/level/ad_calls.h"
#include "game/progress/my_data.h"

namespace ks {

void PauseCanvasController::Reflect(ClassBuilder<PauseCanvasController>& c) {
  c.Field("MainCanvas", &PauseCanvasController::MainCanvas)
      .Field("Task", &PauseCanvasController::Task)
      .Field("XP", &PauseCanvasController::XP)
      .Field("Cash", &PauseCanvasController::Cash)
      .Field("LoadingBar", &PauseCanvasController::LoadingBar)
      .Field("LoadingBack", &PauseCanvasController::LoadingBack)
      .Field("Handler", &PauseCanvasController::Handler);
  using Self = PauseCanvasController;
  c.Op("Resume", &Self::Resume)
      .Op("GotoMain", &Self::GotoMain)
      .Op("Restart", &Self::Restart)
      .Op("NextStage", &Self::NextStage)
      .Op("ResetLevel", &Self::ResetLevel)
      .Op("ShowOtherMenu", &Self::ShowOtherMenu)
      .Op("LoadALevel", &Self::LoadALevel);
  // After the HUD (order 0): the back key that resumes here re-activates the HUD, whose own
  // back-key check must already have run this frame, or it would pause again at once.
  c.Order(50);
}
KS_DEFINE_COMPONENT(PauseCanvasController)

// ---- the screen opens and closes ------------------------------------------------------------

void PauseCanvasController::OnEnable() {
  // The HUD opens the screen from its own back-key check; that same key press must not
  // close it again in this frame's update.
  openedFrame_ = engine().time().frameCount();
  // The pause screen sits in the director's prefab, which cannot point at the HUD: without a
  // scene setting the HUD is the object tagged "Canvas", still active while the screen opens
  // (the HUD hides itself after showing the screen).
  if (!MainCanvas.get()) MainCanvas = engine().FindWithTag("Canvas");
  Object* director = engine().Find("SceneHandler");
  Handler = director ? director->GetComponent<SceneHandler>() : nullptr;
  if (!Handler.get()) link_.Miss("handler", "no SceneHandler on an object named \"SceneHandler\"");
  if (SceneHandler* h = Handler.get())
    if (engine().FindWithTag("DamagedCanvas")) h->RewardAction = "RewardAssign";
  if (UIText* t = Task.get())
    t->text = SceneHandler::Task;
  else
    link_.Miss("task", "no Task text");
}

void PauseCanvasController::OnDisable() {
  SceneHandler* h = Handler.get();
  if (h && engine().FindWithTag("DamagedCanvas")) h->RewardAction = "SOSRewardAssign";
}

void PauseCanvasController::Update() {
  const Input* input = engine().module<Input>();
  if (!input || !input->GetKeyDown("Escape")) return;
  if (engine().time().frameCount() == openedFrame_) return;
  if (gameObject()->activeInHierarchy()) Resume();
}

void PauseCanvasController::OnGUI() {
  if (!async) return;
  if (UIImage* bar = LoadingBar.get()) bar->SetFillAmount(async->progress);
  // A load that finished while this screen still exists switched nothing: the scene could not
  // be read. Give the screen back rather than leave the backdrop up over a running game.
  if (async->isDone) {
    Log::Error("PauseCanvasController: the scene load failed; the pause screen stays");
    async.reset();
    if (menuLoad_) {
      if (UIImage* back = LoadingBack.get()) back->gameObject()->SetActive(false);
      if (gameObject()->activeInHierarchy()) engine().time().SetTimeScale(0);
    }
    menuLoad_ = false;
  }
}

// ---- button handlers ------------------------------------------------------------------------

void PauseCanvasController::Resume() {
  engine().time().SetTimeScale(1);
  if (Object* hud = MainCanvas.get())
    hud->SetActive(true);
  else
    link_.Miss("hud", "no MainCanvas to show again");
  gameObject()->SetActive(false);
}

void PauseCanvasController::GotoMain() {
  if (async && !async->isDone) return;  // the menu is already on its way
  Object* director = Handler.get() ? Handler->gameObject() : engine().Find("SceneHandler");
  link_.CallOn(director, "SoundManager", "PlayClickSound");
  engine().time().SetTimeScale(1);
  if (SceneHandler::CurrentStage >= MyData::MaxStageComplete()) SaveBusSnapshot();
  if (UIImage* back = LoadingBack.get())
    back->gameObject()->SetActive(true);
  else
    link_.Miss("back", "no LoadingBack");
  if (StartLoad("MainMenu")) menuLoad_ = true;
}

void PauseCanvasController::SaveBusSnapshot() {
  Object* player = engine().FindWithTag("Player");
  Component* bus = link_.Find(player, "Bus_Control");
  const std::optional<double> fuel = link_.GetNumber(bus, "fuel");
  const std::optional<double> health = link_.GetNumber(bus, "Health");
  const std::optional<bool> busForm = link_.GetBool(bus, "bus");
  // The flag tells the menu that a snapshot is waiting; without a bus to read, the flag is not
  // raised, so an older snapshot is never taken for this drive's.
  if (!fuel || !health || !busForm) {
    link_.Miss("snapshot", "the bus's state cannot be read; nothing is saved");
    return;
  }
  MyData::LevelSaved(1);
  MyData::DataToSave(float(*fuel), int(*health), *player, !*busForm);
}

void PauseCanvasController::LoadALevel(std::string LevelName) {
  if (LevelName.empty()) {
    Log::Warning("PauseCanvasController.LoadALevel: no scene name given");
    return;
  }
  if (StartLoad(LevelName)) menuLoad_ = false;
}

bool PauseCanvasController::StartLoad(const std::string& scene) {
  if (async && !async->isDone) {
    Log::Info("PauseCanvasController: a scene load is already running; '", scene, "' is not started");
    return false;
  }
  async = engine().scenes().LoadSceneAsync(scene);
  return true;
}

void PauseCanvasController::Restart() {
  engine().time().SetTimeScale(1);
  engine().scenes().LoadScene("Level0");
}

void PauseCanvasController::NextStage() {
  const int stage = PlayerPrefs::GetInt("CurrentStage");
  if (stage <= 6) PlayerPrefs::SetInt("CurrentStage", stage + 1);
  engine().time().SetTimeScale(1);
  engine().scenes().LoadScene("Level0");
}

void PauseCanvasController::ResetLevel() {
  AdCalls(engine(), link_).ShowInterstitial();
  MyData::SetCurrentLevel(SceneHandler::CurrentStage, 0);
  Restart();
}

void PauseCanvasController::ShowOtherMenu() {
  Object* popup = engine().Find("PopUpNotification");
  if (!popup) {
    link_.Miss("popup", "no PopUpNotification");
    return;
  }
  if (Object* options = link_.Child(popup, 5, "recovery options")) options->SetActive(true);
}

}  // namespace ks
