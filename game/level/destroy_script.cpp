/*
 * Links the breakdown panel's buttons to the level director's object. Start looks the director up
 * once and keeps it in Handler, which every later call except DestroyMyself goes through, so a
 * director that appears afterwards is not picked up.
 */
#include "game/level/destroy_script.h"

#include "game/level/ad_calls.h"
#include "game/level/rewarded_video_stand_in.h"

namespace ks {

void DestroyScript::Reflect(ClassBuilder<DestroyScript>& c) {
  c.Field("HideCanvas", &DestroyScript::HideCanvas)
      .Field("myCanvas", &DestroyScript::myCanvas)
      .Field("Handler", &DestroyScript::Handler)
      .Op("WatchAd", &DestroyScript::WatchAd)
      .Op("PayForSOS", &DestroyScript::PayForSOS)
      .Op("ShowOtherMenu", &DestroyScript::ShowOtherMenu)
      .Op("DestroyMyself", &DestroyScript::DestroyMyself);
}
KS_DEFINE_COMPONENT(DestroyScript)

void DestroyScript::Start() {
  Handler = link_.Find(engine().Find("SceneHandler"), "SceneHandler");
  if (HideCanvas) {
    myCanvas = engine().FindWithTag("Canvas");
    if (Object* hud = myCanvas.get()) hud->SetActive(false);
  }
  // Needs the Handler found above.
  link_.Set(Handler.get(), "RewardAction", Value(std::string("SOSRewardAssign")));
}

void DestroyScript::OnDestroy() {
  // At a scene switch the director may already be gone; then there is nothing to restore.
  link_.Set(Handler.get(), "RewardAction", Value(std::string("RewardAssign")));
}

void DestroyScript::WatchAd(Object* button) {
  // This check logs nothing, so playing without a coordinator leaves no miss in the log.
  if (AdCalls(engine(), link_).CoordinatorPresent()) {
    link_.Call(Handler.get(), "ShowRewardedAd", Value(ObjectValue{button}));
    return;
  }
  if (Object* director = HandlerObject()) RewardedVideoStandIn::Play(engine(), director);
}

// The true makes SOSSelectionMenu charge first; when the cash is short it shows the pay panel and
// no recovery runs.
void DestroyScript::PayForSOS() { link_.CallOn(HandlerObject(), "GeneralGameHandler", "SOSSelectionMenu", Value(true)); }

void DestroyScript::ShowOtherMenu() { link_.CallOn(HandlerObject(), "GeneralGameHandler", "ShowOtherMenu"); }

void DestroyScript::DestroyMyself() { engine().Destroy(gameObject()); }

// Returns the object rather than the component, since GeneralGameHandler is a different component
// beside the director.
Object* DestroyScript::HandlerObject() {
  Component* h = Handler.get();
  if (!h) link_.Miss("handler", "no level director (SceneHandler) was found at start");
  return h ? h->gameObject() : nullptr;
}

}  // namespace ks
