// BorderChange: the marking of a target zone on the road, on the zone's trigger object. An
// ordinary zone shows its orange outline and its arrow while the bus's base (the collider
// tagged "BusBase") is outside, and its blue outline without the arrow while it is inside. A
// fuel-station or workshop zone shows neither; instead, in the two early lessons of stage 0
// (level 1 for fuel, level 2 for repairs) driving in asks the player, through the level
// director's small instruction, to shift into P so the station can serve.
//
// The marking objects "Arrow", "OrangeBorder" and "BlueBorder" are siblings of the trigger
// object (children of its parent); a station zone needs none. Depends on engine/core and the
// language rule of the level's messages (game/level/language_rule.h); the level director is
// reached by name. It never moves the bus or changes the level.
#pragma once
#include <string>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

class BorderChange : public Component {
  KS_COMPONENT(BorderChange, Component)

public:
  bool isFuelPump = false;  // the zone is a fuel station
  bool isWorkshop = false;  // the zone is a workshop (read only when isFuelPump is false)

  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  // The text for the device's system language, Arabic shaped.
  std::string GetTextPerLanguage(const std::string& English, const std::string& Russian, const std::string& Spanish,
                                 const std::string& French, const std::string& Chinese, const std::string& Arabic,
                                 const std::string& Portuguese, const std::string& Turkish, const std::string& Japanese,
                                 const std::string& German) const;

private:
  bool Ordinary() const { return !isFuelPump && !isWorkshop; }
  // Shows or hides a marking; a station zone has none, an ordinary one reports a missing one.
  void Mark(const char* name, bool active);
  void ShowParkingHint(int row);

  NameLink link_{"BorderChange"};
};

}  // namespace ks
