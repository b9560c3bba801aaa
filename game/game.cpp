#include "game/game.h"

#include "engine/core/engine.h"
#include "game/level/register.h"
#include "game/progress/my_data.h"
#include "game/vehicle/register.h"

namespace ks {

void RegisterGameClasses() {
  MyData::StaticClass();
  RegisterLevelClasses();
  RegisterGameVehicleClasses();
}

GameDefinition KerbsideGame() {
  GameDefinition g;
  g.install = [](Engine&) { RegisterGameClasses(); };
  g.firstScene = "Splash";
  return g;
}

}  // namespace ks
