// SplashScriptOnLoadingBar: the splash scene's loading screen. Two seconds (game time) after
// it starts it loads the menu scene in the background while its bar follows the progress.
//
// Depends on ks_core and the fill image of ks_ui. Never throws out of a callback; a scene that
// cannot be loaded is logged and the splash stays.
#pragma once
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/image.h"

namespace ks {

class SplashScriptOnLoadingBar : public Component {
  KS_COMPONENT(SplashScriptOnLoadingBar, Component)

public:
  Ref<UIImage> LoadingBar;  // assigned in the scene
  // The scene the splash leads to. A scene may point it elsewhere while the menu scene is
  // not part of the build.
  std::string MenuScene = "MainMenu";
  // The background load; empty until it starts.
  std::shared_ptr<AsyncOperation> async;

  void Start() override;
  void OnGUI() override;

  void LoadLevelDelay();
  void LoadALevel(std::string LevelName);

private:
  void StartLoad(const std::string& scene);
};

}  // namespace ks
