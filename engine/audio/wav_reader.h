// Reads RIFF WAVE files: PCM 8-bit (unsigned) and 16-bit, IEEE float 32-bit, plain or in the
// extensible header, mono or stereo, any rate. Every header field is checked against the bytes
// really present, so a truncated or lying file is refused with a message naming it instead of
// being read past its end. Never logs; the caller decides how loud a bad file is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace ks {

// Files above this are refused before they are read: no sound effect comes near it.
inline constexpr std::size_t kMaxWavFileBytes = 64u << 20;

// `name` (usually the path) heads every error message and becomes the clip's name.
ClipResult DecodeWav(std::span<const std::uint8_t> bytes, std::string_view name);
ClipResult LoadWavFile(const std::string& path);

}  // namespace ks
