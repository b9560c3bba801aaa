// Level completion: the frozen bus and its rating, the stage counters, the stage-complete
// banner and the completion panel on schedule, cash and capped experience, the level keys,
// the next level; plus the drift bonus, the rate prompt and the loading bar.
#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/level/ad_calls.h"
#include "game/level/level_platform.h"
#include "game/level/scene_handler.h"
#include "game/progress/my_data.h"

namespace ks {

namespace {
// The next stored level, wrapping at `count`; stored values from outside may be anything.
int NextLevelKey(int stored, int count) {
  const int next = AddClamped(stored, 1) % count;
  return next < 0 ? next + count : next;
}
}  // namespace

void SceneHandler::LevelComplete() {
  if (LevelCompleteShown) return;
  const int s = CurrentStage;
  const int L = CurrentLevel;
  if (Levels* R = LevelRecord(s, L)) R->Completed = true;

  Object* player = engine().FindWithTag("Player");
  Component* control = BusControlOf(player);
  link_.Set(control, "mobilecontrol", Value(false));
  link_.Set(control, "controls", Value(false));
  link_.SetNumber(link_.Find(player, "VehicleInput"), "handbrake", 1);
  // The bus controller rewrites the handbrake from the brake pedal at every step while the
  // controls are off, which would let a still-rolling bus coast out of the zone after the
  // freeze; the hard brake latch holds it until the player selects a gear again.
  link_.Set(control, "SolidBrake", Value(true));

  // The drive is rated by the fuel left (the raw value, not a share of the tank).
  const double fuel = link_.GetNumber(control, "fuel").value_or(0);
  const LevelMessage rating = fuel >= 90 ? LevelMessage::Excellent : fuel >= 60 ? LevelMessage::Great : LevelMessage::Nice;
  if (Object* banner = link_.Child(PopUp(), 2, "rating banner")) {
    banner->SetActive(true);
    link_.SetTextBelow(banner, GetTextPerLanguage(rating));
  }

  if (L == 3) {
    StageBoolCmp = true;
    // A counter grows by exactly one on a stage's first completion.
    const bool flying = s >= 4;
    const int done = flying ? MyData::MaxStageComplete(true) : MyData::MaxStageComplete();
    const int index = flying ? s - 4 : s;
    if (index < done) {
      Invoke("ShowCompletePanel", 3);
    } else {
      MyData::MaxStageComplete(AddClamped(done, 1), flying);
      Invoke("ShowStageComplete", 2);
    }
  } else {
    Invoke("ShowCompletePanel", 3);
  }
  LevelCompleteShown = true;
  Ads().ShowWrapperInterstitialIfReady();
}

void SceneHandler::ShowStageComplete() {
  if (Object* banner = link_.Child(engine().Find("CompleteCanvas"), 1, "stage-complete banner")) banner->SetActive(true);
  Invoke("ShowCompletePanel", 5);
  Invoke("ShowstagecompleteADs", 4.5f);
}

void SceneHandler::ShowstagecompleteADs() { Log::Error("Intersitial"); }

void SceneHandler::ShowCompletePanel() {
  const int s = CurrentStage;
  const int L = CurrentLevel;
  Ads().ShowInterstitial();
  if (Object* pumps = PumpsAndWorkshops.get()) pumps->SetActive(false);

  if (StageBoolCmp) {
    Object* panel = link_.Child(engine().Find("CompleteCanvas"), 0, "completion panel");
    if (panel) {
      panel->SetActive(true);
      // Read before the level key advances below.
      if (MyData::GetCurrentLevel(s) == 3) {
        Object* buttons = link_.Child(panel, 2, "completion buttons");
        if (Object* next = link_.Child(buttons, "NextLevel")) next->SetActive(false);
        if (Object* stage = link_.Child(buttons, "NextStage")) stage->SetActive(true);
      }
    }
  }

  const Levels* R = LevelRecord(s, L);
  if (s != 0) {
    if (s >= MyData::MaxStageComplete()) MyData::LevelSaved(0);
    MyData::SetCurrentLevel(s, NextLevelKey(MyData::GetCurrentLevel(s), 4));
    if (R && StageBoolCmp) {
      AddCash(R->LevelCash / 3);
      link_.SetText(engine().Find("CashGot"), std::to_string(R->LevelCash));
    }
    if (R) GrantExperience(*R, s);
  } else {
    MyData::LevelSaved(0);
    if (R && L != 4) AddCash(R->LevelCash);
    if (R && StageBoolCmp) link_.SetText(engine().Find("CashGot"), std::to_string(R->LevelCash));
    if (R) GrantExperience(*R, s);
    const int stored = PlayerPrefs::GetInt("CurrentLevel");
    PlayerPrefs::SetInt("CurrentLevel", stored == 4 ? 0 : NextLevelKey(stored, 5));
  }

  if (!StageBoolCmp) Invoke("AutoNextLevelApperOnLevelComplete", 1);
}

void SceneHandler::GrantExperience(const Levels& R, int stage) {
  // The driving counter decides for every stage, flying ones included.
  if (stage < MyData::MaxStageComplete()) {
    if (StageBoolCmp) link_.SetText(engine().Find("XPGot"), "Max XP Achieved");
    return;
  }
  if (stage < 0 || stage >= int(MyData::RequiredXP.size())) {
    link_.Miss(Cat("xpcap:", stage), Cat("no experience ceiling for stage ", stage, "; no points granted"));
    return;
  }
  const int old = PlayerPrefs::GetInt("TotalXP");
  const int now = std::min(AddClamped(old, R.LevelXP), MyData::RequiredXP[std::size_t(stage)]);
  PlayerPrefs::SetInt("TotalXP", now);
  // Negative when the total was already above this stage's ceiling.
  if (StageBoolCmp) link_.SetText(engine().Find("XPGot"), std::to_string((long long)now - (long long)old));
}

void SceneHandler::AutoNextLevelApperOnLevelComplete() {
  // The same scene again: the level keys advanced above pick the next level.
  engine().scenes().LoadScene(engine().scenes().activeScene());
}

void SceneHandler::LoadNextLevel() {
  engine().time().SetTimeScale(1);
  if (Object* back = LoadingBack.get()) back->SetActive(true);
  async = engine().scenes().LoadSceneAsync("Level0");
}

void SceneHandler::LoadNextStage() {
  const int stage = PlayerPrefs::GetInt("CurrentStage");
  if (stage <= 6) PlayerPrefs::SetInt("CurrentStage", stage + 1);
  LoadNextLevel();
}

void SceneHandler::LoadALevel(std::string LevelName) {
  if (LevelName.empty()) {
    Log::Warning("SceneHandler.LoadALevel: no scene name given");
    return;
  }
  async = engine().scenes().LoadSceneAsync(LevelName);
}

void SceneHandler::OnGUI() {
  if (!async) return;
  link_.SetNumber(link_.WithField(LoadingBar.get(), "fillAmount"), "fillAmount", async->progress);
}

void SceneHandler::ShowRateUs() {
  if (PlayerPrefs::GetInt("Rated") != 0) return;
  if (Object* canvas = engine().Find("CompleteCanvas"))
    if (Object* panel = link_.Child(canvas, "RateUsPanel")) panel->SetActive(true);
}

void SceneHandler::RateUs() {
  LevelPlatform* platform = engine().module<LevelPlatform>();
  if (!platform) {
    Log::Warning("SceneHandler.RateUs: no LevelPlatform to open the store page");
    return;
  }
  // Only a page that was really opened counts as rated: the prompt must come back otherwise.
  if (platform->OpenURL("market://details?id=" + platform->ApplicationIdentifier()))
    PlayerPrefs::SetInt("Rated", 1);
  else
    Log::Warning("SceneHandler.RateUs: the store page could not be opened");
}

void SceneHandler::DriftingStart() {
  DriftStart = true;
  if (Object* update = link_.Child(PopUp(), "DriftingUpdate")) update->SetActive(true);
}

void SceneHandler::Update() {
  if (!DriftStart) return;
  DriftBonus = AddClamped(DriftBonus, 1);
  link_.SetText(link_.Child(link_.Child(PopUp(), "DriftingUpdate"), 0, "drift counter text"), std::to_string(DriftBonus));
}

void SceneHandler::DriftingEnded() {
  if (!DriftStart) return;
  DriftStart = false;
  Object* popup = PopUp();
  if (Object* update = link_.Child(popup, "DriftingUpdate")) update->SetActive(false);
  if (DriftBonus > 1) {
    const int bonus = DriftBonus / 2;
    Object* got = link_.Child(popup, "DriftGot");
    link_.SetText(link_.Child(got, 0, "drift bonus text"), std::to_string(bonus));
    if (got) got->SetActive(true);
    AddCash(bonus);
  }
  DriftBonus = 0;
}

}  // namespace ks
