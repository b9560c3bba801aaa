// Procedural pictures of a city street (facades with lit windows, asphalt, paving, grass, the
// route line's chevron, a soft puff), made in code so no image files need shipping; and the
// hash they are drawn from, for anything that wants the same stable randomness.
#pragma once
#include <cstdint>

#include "engine/render/image.h"

namespace ks::street {

// A stable pseudo-random number in [0, 1) for up to three integers.
float Hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);

// 8 x 8 windows of a facade; the emission mask lights a third of the windows warmly. The
// top-left corner is plain wall, for roofs to sample.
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

}  // namespace ks::street
