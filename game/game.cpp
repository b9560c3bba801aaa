#include "game/game.h"

#include "engine/core/engine.h"
#include "game/level/register.h"
#include "game/progress/my_data.h"
#include "scenes/generators/register.h"
#include "game/vehicle/register.h"
#include "game/world/register.h"

namespace ks {

void RegisterGameClasses() {
  MyData::StaticClass();
  RegisterLevelClasses();
  RegisterGameVehicleClasses();
  RegisterWorldClasses();
}

GameDefinition KerbsideGame() {
  GameDefinition g;
  g.install = [](Engine&) {
    RegisterGameClasses();
    RegisterSceneGenerators();
  };
  // The playground shows the engine at work until the menu and the level scene are complete.
  g.firstScene = "Playground";
  return g;
}

}  // namespace ks
