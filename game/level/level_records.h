// The level catalogue: plain records filled in the level scene's data. Lists are ordered and
// indexed from 0 (a level by its number, a stage other than 0 at stage − 1).
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace ks {

// One passenger pick-up place.
struct PickDrop {
  static constexpr const char* kRecordName = "PickDrop";
  static void Reflect(RecordBuilder<PickDrop>& r);

  Ref<Object> PickLocation;  // the bus stop; activated when its level starts
};

// One level of a stage.
struct Levels {
  static constexpr const char* kRecordName = "Levels";
  static void Reflect(RecordBuilder<Levels>& r);

  Ref<Object> StartPosition;  // the bus is placed here (position, then rotation)
  Ref<Object> FinalPosition;  // the destination marker
  bool Completed = false;     // set on completion; nothing reads it
  bool HaveAPickDrop = false; // stage 0 only: the first PickDropLocations entry is used
  std::vector<PickDrop> PickDropLocations;
  int LevelXP = 0;
  int LevelCash = 0;
};

// One stage other than stage 0.
struct Stages {
  static constexpr const char* kRecordName = "Stages";
  static void Reflect(RecordBuilder<Stages>& r);

  int Fuel = 0;  // the bus's fuel and tank size in every level of the stage
  std::vector<Levels> AllLevels;
};

}  // namespace ks
