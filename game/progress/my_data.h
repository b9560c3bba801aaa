// Saved progress: the operations over the preference store that need more than a plain read
// or write (per-stage level keys, completed-stage counters, the saved bus state, bought bus
// designs), the rank tables, and the daily-visit countdown that runs when the component
// starts. Nothing is cached: every operation reads or writes the store when called.
#pragma once
#include <array>
#include <string>

#include "engine/core/engine.h"

namespace ks {

class MyData : public Component {
  KS_COMPONENT(MyData, Component)

public:
  // Experience-point ceiling of each stage 0 to 7.
  static const std::array<int, 8> RequiredXP;
  // Rank titles by stage: as greeted and listed, and upper-case for the promotion screen.
  static const std::array<const char*, 8> Titles;
  static const std::array<const char*, 8> RankNames;

  static int GetCurrentLevel(int Stage);
  static void SetCurrentLevel(int Stage, int Level);

  static int MaxStageComplete();
  // Reads the flying counter whatever `flying` holds.
  static int MaxStageComplete(bool flying);
  static void MaxStageComplete(int x);
  static void MaxStageComplete(int x, bool flying);

  static int LevelSaved();
  static void LevelSaved(int flag);

  static void DataToSave(float Fuel, int health, const Transform& BusPos, bool FlyMode);
  static float GetFuel();
  static int GetHealth();
  static bool GetFlyMode();
  // A new empty scene object placed at the saved position and angles; the caller owns it.
  static Transform* GetSavedPosition();

  static int Fuel();
  static void Fuel(int num);

  static bool GetBusDeignBuyStatus(int x);
  static void SetBusDeignBuyStatus(int x);

  static int NumOfDaysLeft();

  // The daily-visit countdown for a given day of the year (1 to 366).
  static void RunDailyCountdown(int today);

  void Start() override;

private:
  static std::string LevelKey(int stage);
};

}  // namespace ks
