// PauseCanvasController: the pause screen of the level scene. The driving HUD opens it (the
// screen object activated, the HUD hidden, time scale 0); from here the player resumes (the
// button or the back key), goes back to the menu (the bus's state saved on the way when the
// stage is at the frontier of progress), restarts the level, skips to the next stage, resets
// the stage to its first level, or opens the recovery options. While the screen is open a
// rewarded video pays cash even over a breakdown panel; the recovery receiver comes back
// when it closes.
//
// Depends on ks_core, ks_input (the back key "Escape"), ks_ui (texts and the fill bar), the
// level director and the saved progress (MyData). The bus, the sound player and the ad
// coordinator are reached by name. Never throws out of a callback: a missing object ends
// that one action with one log line.
#pragma once
#include <memory>
#include <string>

#include "engine/core/by_name.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level/scene_handler.h"

namespace ks {

class PauseCanvasController : public Component {
  KS_COMPONENT(PauseCanvasController, Component)

public:
  // ---- assigned in the scene
  // The driving HUD, shown again on resume; when the scene leaves it unset, the object tagged
  // "Canvas" as the screen opens.
  Ref<Object> MainCanvas;
  Ref<UIText> Task;            // shows the current task
  Ref<UIText> XP, Cash;        // on the screen; written by their own components
  Ref<UIImage> LoadingBar;     // follows a background scene load
  Ref<UIImage> LoadingBack;    // backdrop behind the bar while the menu loads
  // ---- found each time the screen opens (the director on "SceneHandler")
  Ref<SceneHandler> Handler;
  // The background load started from this screen; empty until one starts.
  std::shared_ptr<AsyncOperation> async;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;  // the back key
  void OnGUI() override;   // the loading bar

  // ---- button handlers (bound in the scene)
  void Resume();
  void GotoMain();
  void Restart();
  void NextStage();
  void ResetLevel();
  void ShowOtherMenu();
  void LoadALevel(std::string LevelName);

private:
  // False (logged) while a load from this screen is still running: a second tap must not
  // load the scene twice.
  bool StartLoad(const std::string& scene);
  void SaveBusSnapshot();

  NameLink link_{"PauseCanvasController"};
  uint64_t openedFrame_ = 0;
  bool menuLoad_ = false;  // the running load is the menu's (GotoMain): the screen is frozen behind it
};

}  // namespace ks
