// The fuel station (FuelScript) and the repair workshop (HealScript): trigger zones that serve
// the player's bus once it stands still inside. A paid visit charges "TotalCash" in proportion
// to what is missing and creates the station's refuel or repair animation, which fills the
// tank or repairs the bus at its peak (station_animations.h); with too little cash the price
// shows on the not-enough-cash notice instead. In stage 0 refuelling is free and earns 50
// experience points. After any visit the zone rests for 30 s; a workshop also disappears
// while it rests.
//
// Each component sits on the zone's trigger object, a child of the station object it shows
// and hides. Depends on engine/core, engine/physics (the trigger callbacks) and the preference
// store; the level director's statics, the notice layer "PopUpNotification" and the bus
// controller are reached by name (station_links.h). These two write "TotalCash" and "TotalXP"
// and never touch the bus's fuel or health themselves: only the animation does, at its peak.
#pragma once
#include <memory>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

// What a fill costs, in cash, computed in single precision and truncated toward zero: the
// missing share of the tank (or of health 100) times 1000. A tank or body with nothing
// missing costs 0 and an empty tank or a wreck 1000, never more nor less, so a tank run below
// zero or a bus healthier than new is not charged extra or paid for its visit. A tank without
// a size has nothing missing.
int FuelPrice(float fuel, float maxFuel);
int RepairPrice(int health);

class FuelScript : public Component {
  KS_COMPONENT(FuelScript, Component)

public:
  std::shared_ptr<Prefab> FuelCanvas;  // the refuel animation
  bool FuelAnimDone = false;           // served and resting
  int price = 0;                       // the last price computed

  // The rest is over: the station object shows and serves again.
  void RenewIt();

  void OnTriggerStay(Collider& other) override;

  static constexpr float kRestSeconds = 30;
  static constexpr int kFreeRefuelXP = 50;

private:
  NameLink link_{"FuelScript"};
};

class HealScript : public Component {
  KS_COMPONENT(HealScript, Component)

public:
  std::shared_ptr<Prefab> HealthCanvas;  // the repair animation
  bool HealthAnimDone = false;           // served and resting
  int price = 0;                         // the last price computed

  // The rest is over: the workshop object shows and serves again. Scheduled while the
  // workshop, and this component with it, is inactive.
  void RenewIt();

  void OnTriggerStay(Collider& other) override;

  static constexpr float kRestSeconds = 30;

private:
  NameLink link_{"HealScript"};
};

}  // namespace ks
