// Writes clips as 16-bit PCM WAV files (for captured mixes and test fixtures). Samples outside
// -1..1 are clamped. The scale matches the reader's, so a clip reads back within half a step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace ks {

std::vector<std::uint8_t> EncodeWav16(const AudioClip& clip);
// False (with `error` naming the path) when the file cannot be written.
bool WriteWav16(const AudioClip& clip, const std::string& path, std::string* error = nullptr);

}  // namespace ks
