// kerbside: plays the game in a window, or a scenario (headless, or in a window to watch).
#include <iostream>

#include "engine/app/app.h"
#include "engine/render/playground/playground.h"
#include "game/game.h"

int main(int argc, char** argv) {
  ks::AppOptions options;
  std::string error;
  if (!ks::ParseArgs(argc, argv, options, error)) {
    std::cerr << "kerbside: " << error << "\n" << ks::UsageText();
    return 2;
  }
  if (options.help) {
    std::cout << ks::UsageText();
    return 0;
  }
  ks::GameDefinition game = ks::KerbsideGame();
  if (!options.firstScene.empty()) game.firstScene = options.firstScene;
  // The playground scene shows the engine's rendering, UI and input on their own.
  game.install = [install = game.install](ks::Engine& engine) {
    ks::InstallPlayground(engine);
    if (install) install(engine);
  };
  if (!options.scenario.empty()) return ks::RunHeadless(options, game, argv[0]);
  return ks::RunWindowed(options, game, argv[0]);
}
