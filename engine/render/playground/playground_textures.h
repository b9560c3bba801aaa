// The playground street's pictures (engine/render/street_textures.h), registered as
// textures by name.
#pragma once

namespace ks::playground {

void RegisterTextures();

}  // namespace ks::playground
