/*
 * Moves 8-bit images between memory and PNG files with libpng's simplified API. Reading decodes
 * into a local image and hands it over only when complete, so `out` is untouched on failure.
 * Writing checks the image, encodes to a temporary file and renames that into place.
 */
#include "engine/render/image.h"

#include "engine/core/log.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace ks {

bool ReadPng(const std::string& path, Image& out, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = Cat(path, ": cannot read PNG: ", png.message);
    png_image_free(&png);
    return false;
  }
  // Checked from the header before any pixels are allocated. The 64-bit product cannot wrap;
  // 8192x8192 still passes, 8193x8192 does not.
  if (png.width == 0 || png.height == 0 || std::int64_t(png.width) * std::int64_t(png.height) > kMaxImagePixels) {
    error = Cat(path, ": PNG size ", png.width, "x", png.height, " is empty or too large");
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  Image img(int(png.width), int(png.height), 4);
  // Row stride 0 means tightly packed rows, which matches Image's layout.
  if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr)) {
    error = Cat(path, ": cannot decode PNG: ", png.message);
    png_image_free(&png);
    return false;
  }
  out = std::move(img);
  return true;
}

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  // libpng reads as many bytes as the dimensions imply, so a shorter pixel vector would be read
  // past its end.
  if (image.Empty() || (image.channels != 4 && image.channels != 1) ||
      image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * std::size_t(image.channels)) {
    error = Cat(path, ": cannot write an image of ", image.width, "x", image.height, "x", image.channels, " with ",
                image.pixels.size(), " bytes");
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY;
  // Next to the destination, so the rename stays within one directory.
  const std::string temp = path + ".part";
  if (!png_image_write_to_file(&png, temp.c_str(), 0, image.pixels.data(), 0, nullptr)) {
    error = Cat(path, ": cannot write PNG: ", png.message);
    png_image_free(&png);
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = Cat(path, ": cannot move the finished PNG into place");
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace ks
