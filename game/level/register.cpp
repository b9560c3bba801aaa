/*
 * Calls StaticClass once for each component class of the level, so a component added to this
 * folder needs its own include and its own call here.
 */
#include "game/level/register.h"

#include "game/level/destroy_script.h"
#include "game/level/general_game_handler.h"
#include "game/level/pause_canvas_controller.h"
#include "game/level/rewarded_video_stand_in.h"
#include "game/level/scene_handler.h"
#include "game/level/splash_script_on_loading_bar.h"

namespace ks {

void RegisterLevelClasses() {
  SceneHandler::StaticClass();
  PauseCanvasController::StaticClass();
  SplashScriptOnLoadingBar::StaticClass();
  GeneralGameHandler::StaticClass();
  DestroyScript::StaticClass();
  RewardedVideoStandIn::StaticClass();
}

}  // namespace ks
