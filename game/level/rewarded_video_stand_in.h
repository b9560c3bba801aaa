// RewardedVideoStandIn: a rewarded video on a build without an ad network (the desktop, until
// the ad coordinator "AdManager" exists). It covers the screen with a short countdown in the
// player's language, in real time (a paused game does not hold it), and then reports the
// video as watched to the end the way the coordinator does: the operation "RewardAction"
// (taking a bool) of the receiver's component that declares it. Its object removes itself.
//
// Depends on ks_core and ks_ui (the overlay is built in code). Never used while a live
// coordinator exists: AdCalls::CoordinatorPresent() tells the callers which way to go.
#pragma once
#include "engine/core/by_name.h"
#include "engine/core/engine.h"

namespace ks {

class UIText;

class RewardedVideoStandIn : public Component {
  KS_COMPONENT(RewardedVideoStandIn, Component)

public:
  float seconds = 3;     // the length of the "video", real seconds
  Ref<Object> receiver;  // whose RewardAction hears the result

  // A new overlay object that plays one video for `receiver`.
  static RewardedVideoStandIn* Play(Engine& engine, Object* receiver);

  // The coordinator's call: play a video and report to `receiver` when it ends.
  void ShowWrapperRewardedVideo(Object* receiver);
  void Update() override;

private:
  void BuildOverlay();
  void ShowCountdown(int secondsLeft);
  void Finish();

  NameLink link_{"RewardedVideoStandIn"};
  double endsAt_ = -1;  // real time; negative while no video plays
  int shown_ = -1;      // the whole seconds on the countdown
  Ref<UIText> countdown_;
};

}  // namespace ks
