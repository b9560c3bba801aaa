// The refuel and repair animations' behaviour: FuelAnimScript and HealthAnimScript sit on the
// animated object of a refuel or repair animation (the station's FuelCanvas / HealthCanvas,
// or the bus's emergency FuelAnim / HealthAnim) beside its Animator, whose clip fires
// FuelRefilled or HealthFilled once, at its peak. At that event the level director's refill
// flag tells the two kinds apart: an emergency animation recovers the bus where it stands
// (Bus_Control.SOS_Function) and removes itself 1 s later; a station one fills the tank
// (GeneralGameHandler.FuelRefill on "SceneHandler") or repairs the bus (HealthRegain),
// confirms it on notice 3 and goes 1 s later, completing the refuelling lesson (stage 0 level
// 3) or, 3 s after the fill, the repair lesson (stage 0 level 7).
//
// Depends on engine/core; everything else is reached by name (station_links.h). An emergency
// animation never touches cash, notices or lessons. However a call by name fails, the
// animation still removes itself on time, so no overlay is left on the screen; a fill that
// did not happen is not confirmed.
#pragma once
#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

class FuelAnimScript : public Component {
  KS_COMPONENT(FuelAnimScript, Component)

public:
  void FuelRefilled();   // animation event: the tank is full
  void FuelAnimOff();    // end of a station refuel
  void SOSFuelAnimOff(); // end of an emergency refuel

  static constexpr float kLinger = 1;  // seconds the animation stays after its event

private:
  NameLink link_{"FuelAnimScript"};
};

class HealthAnimScript : public Component {
  KS_COMPONENT(HealthAnimScript, Component)

public:
  void HealthFilled();      // animation event: the repair is done
  void HealthAnimOff();     // end of a workshop repair
  void SOSHealthAnimOff();  // end of an emergency repair
  void ShowLevelComplete(); // end of the repair lesson

  static constexpr float kLinger = 1;
  static constexpr float kLessonPause = 2;  // the hidden animation waits this long in the repair lesson

private:
  NameLink link_{"HealthAnimScript"};
};

}  // namespace ks
