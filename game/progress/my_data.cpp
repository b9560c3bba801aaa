/*
 * Static accessors turn each piece of progress into one or more keys of the preference store, so
 * the key strings are the save format and renaming one loses what players have stored. The one
 * step that runs by itself is the daily countdown, which Start feeds with the local day of the
 * year.
 */
#include "game/progress/my_data.h"

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"

namespace ks {

const std::array<int, 8> MyData::RequiredXP = {2500, 4000, 9000, 15000, 2500, 4000, 9000, 15000};
const std::array<const char*, 8> MyData::Titles = {"Trainee",        "Lieutenant",        "Captain",        "Chief",
                                                   "Flying Trainee", "Flying Lieutenant", "Flying Captain", "Flying Chief"};
const std::array<const char*, 8> MyData::RankNames = {"TRAINEE",        "LIEUTENENT",        "CAPTAIN",        "CHIEF",
                                                      "FLYING TRAINEE", "FLYING LIEUTENENT", "FLYING CAPTAIN", "FLYING CHIEF"};

// Stage 0 uses the bare key and the others append their number: stage 3 gives "CurrentLevel3".
std::string MyData::LevelKey(int stage) { return stage == 0 ? "CurrentLevel" : "CurrentLevel" + std::to_string(stage); }

int MyData::GetCurrentLevel(int Stage) { return PlayerPrefs::GetInt(LevelKey(Stage)); }
void MyData::SetCurrentLevel(int Stage, int Level) { PlayerPrefs::SetInt(LevelKey(Stage), Level); }

int MyData::MaxStageComplete() { return PlayerPrefs::GetInt("CurrentMaximumStage"); }
int MyData::MaxStageComplete(bool) { return PlayerPrefs::GetInt("CurrentMaximumStageFlying"); }
// The argument's type picks the overload: MaxStageComplete(true) reads the flying counter, while
// MaxStageComplete(1) overwrites the normal one with 1.
void MyData::MaxStageComplete(int x) { PlayerPrefs::SetInt("CurrentMaximumStage", x); }
void MyData::MaxStageComplete(int x, bool flying) {
  PlayerPrefs::SetInt(flying ? "CurrentMaximumStageFlying" : "CurrentMaximumStage", x);
}

int MyData::LevelSaved() { return PlayerPrefs::GetInt("LevelIsSaved"); }
void MyData::LevelSaved(int flag) { PlayerPrefs::SetInt("LevelIsSaved", flag); }

// There is one save slot: each call replaces the previous health, fuel, pose and mode.
// LevelIsSaved is not touched here, so the caller sets it through LevelSaved.
void MyData::DataToSave(float Fuel, int health, const Transform& BusPos, bool FlyMode) {
  const Vec3 p = BusPos.position();
  const Vec3 r = BusPos.eulerAngles();
  PlayerPrefs::SetInt("Health", health);
  PlayerPrefs::SetFloat("Fuel", Fuel);
  PlayerPrefs::SetFloat("pos1", p.x);
  PlayerPrefs::SetFloat("pos2", p.y);
  PlayerPrefs::SetFloat("pos3", p.z);
  PlayerPrefs::SetFloat("rot1", r.x);
  PlayerPrefs::SetFloat("rot2", r.y);
  PlayerPrefs::SetFloat("rot3", r.z);
  PlayerPrefs::SetInt("FlyMode", FlyMode ? 1 : 0);
}

float MyData::GetFuel() { return PlayerPrefs::GetFloat("Fuel"); }
int MyData::GetHealth() { return PlayerPrefs::GetInt("Health"); }
bool MyData::GetFlyMode() { return PlayerPrefs::GetInt("FlyMode") != 0; }

// Each call creates another object, so call it once per restore and destroy the result when done.
// It returns null when no engine is running.
Transform* MyData::GetSavedPosition() {
  Engine* e = Engine::Current();
  if (!e) {
    Log::Error("MyData.GetSavedPosition: no running engine");
    return nullptr;
  }
  Object* o = e->CreateObject("SavedPosition");
  o->SetPosition({PlayerPrefs::GetFloat("pos1"), PlayerPrefs::GetFloat("pos2"), PlayerPrefs::GetFloat("pos3")});
  o->SetEulerAngles({PlayerPrefs::GetFloat("rot1"), PlayerPrefs::GetFloat("rot2"), PlayerPrefs::GetFloat("rot3")});
  return o;
}

// An int under lower-case "fuel", whereas DataToSave and GetFuel use a float under "Fuel"; keep
// the two spellings apart.
int MyData::Fuel() { return PlayerPrefs::GetInt("fuel"); }
void MyData::Fuel(int num) { PlayerPrefs::SetInt("fuel", num); }

bool MyData::GetBusDeignBuyStatus(int x) { return PlayerPrefs::GetInt("PremiumBusDesign" + std::to_string(x)) != 0; }
void MyData::SetBusDeignBuyStatus(int x) { PlayerPrefs::SetInt("PremiumBusDesign" + std::to_string(x), 1); }

int MyData::NumOfDaysLeft() { return PlayerPrefs::GetInt("DaysRemaining"); }

void MyData::RunDailyCountdown(int today) {
  const int last = PlayerPrefs::GetInt("LastSavedDays");
  if (today != last && last != 0) {
    // Day 41 after day 40 takes one off, and so does day 1 after 365 or 366, across the new year.
    // Any other jump, such as 40 to 43, sets the count back to 3.
    const bool nextDay = today == last + 1 || ((last == 365 || last == 366) && today == 1);
    if (nextDay)
      PlayerPrefs::SetInt("DaysRemaining", AddClamped(PlayerPrefs::GetInt("DaysRemaining"), -1));
    else
      PlayerPrefs::SetInt("DaysRemaining", 3);
    PlayerPrefs::SetInt("LastSavedDays", today);
    return;
  }
  // Days of the year start at 1, so a stored 0 means no visit has been recorded yet and the
  // countdown begins at 3. A second start on the same day leaves the count alone.
  if (last == 0) PlayerPrefs::SetInt("DaysRemaining", 3);
  PlayerPrefs::SetInt("LastSavedDays", today);
}

void MyData::Start() { RunDailyCountdown(engine().device().LocalNow().dayOfYear()); }

void MyData::Reflect(ClassBuilder<MyData>&) {}

KS_DEFINE_COMPONENT(MyData)

}  // namespace ks
