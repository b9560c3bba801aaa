/*
 * Two ways in, the timer set by Start and a direct LoadALevel call, both end in StartLoad, which
 * keeps the operation it begins in async. From then on OnGUI reads that handle to move the bar,
 * and empties it once the load reports done.
 */
#include "game/level/splash_script_on_loading_bar.h"

#include "engine/core/log.h"

namespace ks {

void SplashScriptOnLoadingBar::Reflect(ClassBuilder<SplashScriptOnLoadingBar>& c) {
  // Start passes "LoadLevelDelay" to Invoke as a string, so the registered name and that string
  // must change together.
  c.Field("LoadingBar", &SplashScriptOnLoadingBar::LoadingBar)
      .Field("MenuScene", &SplashScriptOnLoadingBar::MenuScene)
      .Op("LoadLevelDelay", &SplashScriptOnLoadingBar::LoadLevelDelay)
      .Op("LoadALevel", &SplashScriptOnLoadingBar::LoadALevel);
}
KS_DEFINE_COMPONENT(SplashScriptOnLoadingBar)

void SplashScriptOnLoadingBar::Start() { Invoke("LoadLevelDelay", 2); }

void SplashScriptOnLoadingBar::LoadLevelDelay() { StartLoad(MenuScene); }

void SplashScriptOnLoadingBar::LoadALevel(std::string LevelName) {
  if (LevelName.empty()) {
    Log::Warning("SplashScriptOnLoadingBar.LoadALevel: no scene name given");
    return;
  }
  StartLoad(LevelName);
}

void SplashScriptOnLoadingBar::StartLoad(const std::string& scene) {
  // One load at a time: a second one would switch scenes twice.
  if (async && !async->isDone) {
    Log::Info("SplashScriptOnLoadingBar: a scene load is already running; '", scene, "' is not started");
    return;
  }
  if (scene.empty()) {
    Log::Error("SplashScriptOnLoadingBar: no MenuScene set; the splash stays");
    return;
  }
  async = engine().scenes().LoadSceneAsync(scene);
}

void SplashScriptOnLoadingBar::OnGUI() {
  if (!async) return;
  if (UIImage* bar = LoadingBar.get()) bar->SetFillAmount(async->progress);
  // Still here after the load ended: nothing was switched (the engine has logged why).
  if (async->isDone) {
    Log::Error("SplashScriptOnLoadingBar: the scene load failed; the splash stays");
    // Emptying the handle keeps the error from being logged again on the next GUI pass.
    async.reset();
  }
}

}  // namespace ks
