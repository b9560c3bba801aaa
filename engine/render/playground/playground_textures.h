// Procedural pictures of the playground street, registered as textures by name.
#pragma once
#include "engine/render/image.h"

namespace ks::playground {

// 8 x 8 windows of a facade; the emission mask lights a third of the windows warmly.
Image FacadeImage();
Image FacadeLitImage();
// 12 m wide, 48 m long: asphalt with edge lines and a dashed centre line.
Image RoadImage();
// 2 x 2 m of paving slabs.
Image PavingImage();
// Grass and earth.
Image GroundImage();
// A chevron pointing along +u (the route line), on transparent ground.
Image ChevronImage();
// A soft round puff (smoke, light pools, contact shadows).
Image PuffImage();

void RegisterTextures();

}  // namespace ks::playground
