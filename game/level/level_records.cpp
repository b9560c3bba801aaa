/*
 * Pairs the members of the catalogue records with the names they are known by, nested as the data
 * is: a stage holds levels, a level holds pick-up places.
 */
#include "game/level/level_records.h"

namespace ks {

void PickDrop::Reflect(RecordBuilder<PickDrop>& r) { r.Field("PickLocation", &PickDrop::PickLocation); }

void Levels::Reflect(RecordBuilder<Levels>& r) {
  // The names are separate strings, so renaming a member leaves its data name unchanged.
  r.Field("StartPosition", &Levels::StartPosition)
      .Field("FinalPosition", &Levels::FinalPosition)
      .Field("Completed", &Levels::Completed)
      .Field("HaveAPickDrop", &Levels::HaveAPickDrop)
      .Field("PickDropLocations", &Levels::PickDropLocations)
      .Field("LevelXP", &Levels::LevelXP)
      .Field("LevelCash", &Levels::LevelCash);
}

void Stages::Reflect(RecordBuilder<Stages>& r) { r.Field("Fuel", &Stages::Fuel).Field("AllLevels", &Stages::AllLevels); }

}  // namespace ks
