// kerbside: plays the game in a window, or a scenario headless.
#include <iostream>

#include "engine/app/app.h"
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
  if (options.headless) return ks::RunHeadless(options, game, argv[0]);
  std::cerr << "kerbside: this build has no window yet; run a scenario with --headless --scenario FILE\n";
  return 2;
}
