/*
 * Ties the texture names that materials use to the street image makers.
 */
#include "engine/render/playground/playground_textures.h"

#include "engine/render/components/render_assets.h"
#include "engine/render/street_textures.h"

namespace ks::playground {

using namespace street;

void RegisterTextures() {
  RegisterProceduralTexture("PlaygroundFacade", FacadeImage);
  RegisterProceduralTexture("PlaygroundFacadeLit", FacadeLitImage);
  RegisterProceduralTexture("PlaygroundRoad", RoadImage);
  RegisterProceduralTexture("PlaygroundPaving", PavingImage);
  RegisterProceduralTexture("PlaygroundGround", GroundImage);
  RegisterProceduralTexture("PlaygroundChevron", ChevronImage);
  // The puff is a single sprite: clamping keeps filtering from pulling in the opposite edge at its
  // rim. The others keep the default options.
  TextureOptions edge;
  edge.wrap = TextureWrap::Clamp;
  RegisterProceduralTexture("PlaygroundPuff", PuffImage, edge);
}

}  // namespace ks::playground
