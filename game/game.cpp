#include "game/game.h"

#include "engine/core/engine.h"
#include "game/progress/my_data.h"

namespace ks {

void RegisterGameClasses() { MyData::StaticClass(); }

GameDefinition KerbsideGame() {
  GameDefinition g;
  g.install = [](Engine&) { RegisterGameClasses(); };
  g.firstScene = "Splash";
  return g;
}

}  // namespace ks
