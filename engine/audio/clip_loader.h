// Serves AudioClip assets by name from a folder of WAV files: "horn" (or "horn.wav") is
// <directory>/horn.wav. Names that would leave the folder are refused.
#pragma once
#include <string>

#include "engine/core/asset.h"

namespace ks {

void RegisterAudioClipLoader(AssetStore& store, std::string directory);

}  // namespace ks
