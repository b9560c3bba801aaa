// The level director's messages in all ten languages, one row per message (the table itself
// is in level_messages.cpp, laid out for translators). The director passes a row's ten texts
// to SetTaskPerLanguage, GetTextPerLanguage, FuelRefilledTextUpdate or RepairedTextUpdate.
#pragma once
#include "game/level/language_rule.h"

namespace ks {

enum class LevelMessage {
  FuelRefilled,
  HealthSustained,
  PickupFirstPassengers,  // stage 0 level 2 (no full stop)
  FuelTankGettingEmpty,
  FollowCheckBoxes,
  PickupPassengers,       // every regular level outside stage 4 (full stop)
  DropPassengers,
  TrainerGreeting,
  TurnOnHeadLight,
  ShiftToReverse,
  AccelerateBackwards,
  BrakeToStop,
  ShiftToDrive,
  AccelerateForward,
  SteerToParking,
  BrakeOnPoint,
  PressStart,
  PressTransform,
  ShiftFlyGear,
  FlyHigher,
  PassCheckPoint,
  PressDownToLand,
  GearDownToStop,
  Excellent,
  Great,
  Nice,
  Count
};

const LocalizedMessage& Message(LevelMessage m);

}  // namespace ks
