#include "game/game.h"

#include "engine/core/engine.h"
#include "engine/render/components/render_assets.h"
#include "engine/render/street_textures.h"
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
    // The route line's arrows, drawn in code like the street pictures.
    RegisterProceduralTexture("RouteChevron", street::ChevronImage);
  };
  // The splash loads the level scene (the main menu's place once it exists).
  g.firstScene = "Splash";
  return g;
}

}  // namespace ks
