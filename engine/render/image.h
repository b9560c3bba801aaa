// CPU images (8-bit RGBA or single-channel, top row first) and PNG reading and writing
// through libpng. Depends on libpng and ks_core; touches no GL.
// A failed write never leaves a half-written file at the destination.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ks {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;  // 4: RGBA, 1: one 8-bit channel
  std::vector<std::uint8_t> pixels;  // row-major, top row first, width * channels bytes a row

  Image() = default;
  Image(int w, int h, int ch = 4) : width(w), height(h), channels(ch), pixels(std::size_t(w) * std::size_t(h) * std::size_t(ch)) {}
  bool Empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  std::uint8_t* At(int x, int y) { return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels); }
  const std::uint8_t* At(int x, int y) const {
    return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels);
  }
};

// Largest image the readers accept, in pixels (guards against hostile headers).
inline constexpr std::int64_t kMaxImagePixels = 8192LL * 8192LL;

// Reads any PNG as RGBA.
bool ReadPng(const std::string& path, Image& out, std::string& error);
// Writes RGBA or single-channel images; goes through a temporary file and a rename.
bool WritePng(const std::string& path, const Image& image, std::string& error);

}  // namespace ks
