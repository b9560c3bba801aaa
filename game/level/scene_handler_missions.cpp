// The director's regular-level set-up, its two message surfaces (task notification and
// instruction panel), the map hint, and the rewarded-video hooks of the level.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/level/ad_calls.h"
#include "game/level/level_platform.h"
#include "game/level/scene_handler.h"

namespace ks {

void SceneHandler::RegularDriveLevel() {
  const int s = CurrentStage;
  Stages* S = StageRecord(s);
  Levels* R = S ? LevelRecord(s, CurrentLevel) : nullptr;
  Object* bus = engine().Find("PlayerBus");
  Component* control = BusControlOf(bus);

  if (S) link_.SetNumber(control, "fuel", S->Fuel);
  if (R) PlaceBus(bus, R->StartPosition);
  link_.SetNumber(control, "Health", 100);
  if (s != 4) {
    SetTaskPerLanguage(LevelMessage::PickupPassengers);
    ShowSmallNotification();
  }
  if (S) link_.SetNumber(control, "MaxFuel", S->Fuel);
  if (!R) return;
  KeepOnlyLevelPositions(*R, true);
  // The route leads to the pick-up first when there is one (HaveAPickDrop is a stage-0 flag).
  if (!R->PickDropLocations.empty()) {
    if (Object* pick = R->PickDropLocations.front().PickLocation.get()) {
      pick->SetActive(true);
      SetRouteTarget(pick);
    } else {
      link_.Miss(Cat("pick:", s, ":", CurrentLevel), Cat("stage ", s, " level ", CurrentLevel, " has a pick-up entry without a PickLocation"));
    }
  }
}

void SceneHandler::ShowSmallNotification() {
  Object* notice = link_.Child(PopUp(), 0, "task notification");
  if (!notice) return;
  std::string title;
  if (CurrentStage >= 0 && CurrentStage < int(Titles.size()))
    title = Titles[std::size_t(CurrentStage)];
  else
    link_.Miss(Cat("title:", CurrentStage), Cat("no rank title for stage ", CurrentStage));
  link_.SetText(link_.Child(notice, 1, "greeting text"), "Hello " + title + "!");
  Object* task = link_.Child(notice, 2, "task text");
  link_.SetText(task, Task);
  if (Component* typer = link_.Find(task, "AutoType")) typer->SetEnabled(true);
  notice->SetActive(true);
}

void SceneHandler::HideSmallNotification() {
  Object* notice = link_.Child(PopUp(), 0, "task notification");
  if (!notice) return;
  if (Component* typer = link_.Find(link_.Child(notice, 2, "task text"), "AutoType")) typer->SetEnabled(false);
  notice->SetActive(false);
}

void SceneHandler::ShowDropNotification() {
  SetTaskPerLanguage(LevelMessage::DropPassengers);
  ShowSmallNotification();
}

void SceneHandler::ShowSmallInstruction(std::string Title) { ShowSmallInstruction(std::move(Title), 2); }

void SceneHandler::ShowSmallInstruction(std::string Title, float delayTime) {
  // At most one delayed instruction: every sequence of the director stops here, a running
  // connection probe included. Its button would otherwise stay locked until the next load.
  RestoreProbeButtons();
  StopAllCoroutines();
  StartCoroutine(DelayedInstruction(std::move(Title), delayTime));
}

Coroutine SceneHandler::DelayedInstruction(std::string Title, float delayTime) {
  // Game time, so slow motion stretches the wait; no delay (or a bad one) means next frame.
  if (delayTime > 0)
    co_await WaitForSeconds(delayTime);
  else
    co_await NextFrame();

  if (Component* audio = link_.Find(PlayerBus.get(), "VehicleEngineAudio")) audio->SetEnabled(false);
  engine().time().SetTimeScale(0.08f);

  Object* panel = InstructionPanel();
  if (!panel) co_return;
  // The task as it reads now, not when the instruction was asked for.
  Object* task = link_.Child(panel, 1, "instruction text");
  link_.SetText(task, Task);
  link_.SetText(link_.Child(panel, 2, "instruction title"), myLang == "English" ? Title : " ");
  if (Component* typer = link_.Find(task, "AutoType")) typer->SetEnabled(true);
  panel->SetActive(true);
}

void SceneHandler::HideSmallInstruction() {
  Object* panel = InstructionPanel();
  if (!panel) return;
  if (Component* typer = link_.Find(link_.Child(panel, 1, "instruction text"), "AutoType")) typer->SetEnabled(false);
  panel->SetActive(false);
}

void SceneHandler::ResumeTimeScale() {
  Object* pause = pauseCanvas.get();
  if (pause && pause->activeInHierarchy()) return;
  engine().time().SetTimeScale(1);
}

void SceneHandler::ShowMapInstruction() {
  Object* hint = MapInstruction.get();
  if (!hint) {
    link_.Miss("maphint", "no MapInstruction");
    return;
  }
  if (Component* animator = link_.Find(hint, "Animator")) animator->SetEnabled(true);
  hint->SetActive(true);
}

void SceneHandler::CheckForLightInstruction() {
  const int time = PlayerPrefs::GetInt("Time", 0);
  if (time != 2 && time != 0) return;  // forced daylight
  if (PlayerPrefs::GetInt("FlashInstructionShown") != 0) return;
  if (Night() || time == 2) HeadLightInstruction2();
}

void SceneHandler::OnPetrolPump() { link_.SetNumber(BusControlOf(engine().FindWithTag("Player")), "fuel", 100); }

// ---- rewarded videos ---------------------------------------------------------------------------

void SceneHandler::SetButtonWaiting(Object* button, bool waiting) {
  if (!button) return;
  if (Object* bar = button->Find("LoadingBar"))
    bar->SetActive(waiting);
  else
    link_.Miss(Cat("loadingbar:", button->Path()), Cat("no LoadingBar under ", button->Path()));
  link_.Set(link_.WithField(button, "interactable"), "interactable", Value(!waiting));
}

void SceneHandler::RestoreProbeButtons() {
  for (const Ref<Object>& b : probeButtons_) SetButtonWaiting(b.get(), false);
  probeButtons_.clear();
}

void SceneHandler::ShowRewardedAd(Object* ThisButton) {
  Ref<Object> button(ThisButton);
  if (ThisButton) {
    SetButtonWaiting(ThisButton, true);
    probeButtons_.push_back(button);
  }
  if (StartCoroutine(ProbeThenOfferVideo(button)) == 0) {
    // Ended at once, or could not start (the director's object inactive): either way no probe
    // is left to hand the button back.
    auto it = std::find(probeButtons_.begin(), probeButtons_.end(), ThisButton);
    if (ThisButton && it != probeButtons_.end()) {
      SetButtonWaiting(ThisButton, false);
      probeButtons_.erase(it);
    }
  }
}

Coroutine SceneHandler::ProbeThenOfferVideo(Ref<Object> button) {
  std::shared_ptr<ConnectionProbe> probe;
  if (LevelPlatform* platform = engine().module<LevelPlatform>())
    probe = platform->StartProbe(ConnectionProbeAddress);
  else
    link_.Miss("probe:none", "no LevelPlatform: the connection probe counts as not connected");
  if (probe) co_await Await(probe);
  const bool connected = probe && probe->isDone && !probe->failed;

  if (Object* b = button.get()) {
    SetButtonWaiting(b, false);
    auto it = std::find(probeButtons_.begin(), probeButtons_.end(), b);
    if (it != probeButtons_.end()) probeButtons_.erase(it);
  }
  if (!connected) {
    InternetIssue();
    co_return;
  }
  // The coordinator shows a video only when one is available, and calls RewardAction back.
  Ads().ShowWrapperRewardedVideo(gameObject());
}

void SceneHandler::CallRewardAction(bool Result) {
  const OpInfo* op = GetClass().FindOp(RewardAction);
  if (!op || !op->arg || op->arg->kind != Kind::Bool || RewardAction == "RewardAction") {
    Log::Warning("SceneHandler: RewardAction \"", RewardAction, "\" names no reward receiver; the video result is dropped");
    return;
  }
  link_.Call(this, RewardAction, Value(Result));
}

void SceneHandler::RewardAssign(bool Result) {
  if (Result)
    AddCash(100);
  else
    InternetIssue();
}

void SceneHandler::SOSRewardAssign(bool Result) {
  if (!Result) return;
  if (Object* damaged = engine().FindWithTag("DamagedCanvas")) engine().Destroy(damaged);
  if (Object* options = link_.Child(PopUp(), 5, "recovery options")) options->SetActive(false);
  link_.Call(link_.Find(gameObject(), "GeneralGameHandler"), "SOSAndRenew");
}

void SceneHandler::InternetIssue() {
  if (Object* failed = AdFailed.get())
    failed->SetActive(true);
  else
    link_.Miss("adfailed", "no AdFailed panel");
}

void SceneHandler::AddCash(int amount) {
  // Saturates instead of wrapping: a rich player's cash must never turn negative.
  PlayerPrefs::SetInt("TotalCash", AddClamped(PlayerPrefs::GetInt("TotalCash"), amount));
}

}  // namespace ks
