// DestroyScript: the breakdown panel's component (the panel object is tagged
// "DamagedCanvas"). While the panel exists a finished rewarded video pays out as recovery:
// it switches the level director's RewardAction to SOSRewardAssign at start and back to
// RewardAssign when the panel goes. Its buttons watch a video, pay for the immediate
// recovery, open the recovery options or close the panel.
//
// Depends on ks_core. The level director and the coordinator (GeneralGameHandler, beside it
// on "SceneHandler") are reached by class and member name. Without an ad coordinator in the
// world (a build with no ad network) a video is played by RewardedVideoStandIn instead. It
// never pays or recovers by itself: the coordinator and the director's receivers do.
#pragma once
#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

class DestroyScript : public Component {
  KS_COMPONENT(DestroyScript, Component)

public:
  bool HideCanvas = false;  // hide the driving HUD while the panel is up
  Ref<Object> myCanvas;     // the HUD hidden at start
  Ref<Component> Handler;   // the SceneHandler on the object named "SceneHandler"

  void Start() override;
  void OnDestroy() override;

  void WatchAd(Object* button);
  void PayForSOS();
  void ShowOtherMenu();
  void DestroyMyself();

private:
  Object* HandlerObject();
  NameLink link_{"DestroyScript"};
};

}  // namespace ks
