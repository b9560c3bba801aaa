/*
 * Hooks the director class, the procedural textures and the street generator into the engine
 * through one call, keeping no state here.
 */
#include "engine/render/playground/playground.h"

#include "engine/render/playground/playground_director.h"
#include "engine/render/playground/playground_street.h"
#include "engine/render/playground/playground_textures.h"

namespace ks {

void InstallPlayground(Engine&) {
  PlaygroundDirector::StaticClass();
  playground::RegisterTextures();
  playground::RegisterStreetGenerator();
}

}  // namespace ks
