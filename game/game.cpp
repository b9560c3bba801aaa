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
  g.firstScene = "Splash";
  return g;
}

}  // namespace ks
