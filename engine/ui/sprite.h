// Sprites: RGBA pictures for UI images, read from <data>/assets/sprites/<name>.png, with an
// optional nine-slice border (assets/sprites/slices.txt). The pixels stay on the CPU; the UI
// painter uploads each sprite once per renderer. Reading never touches GL.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/render/gpu_resources.h"
#include "engine/render/image.h"

namespace ks {

class Engine;

// Nine-slice margins in sprite pixels: these strips keep their size when the image stretches.
struct SpriteBorder {
  int left = 0, bottom = 0, right = 0, top = 0;
  bool empty() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

class Sprite final : public Asset {
public:
  static constexpr const char* kAssetType = "Sprite";
  const char* assetType() const override { return kAssetType; }

  // `pixels` must be RGBA (4 channels) and not empty.
  Sprite(Image pixels, SpriteBorder border = {});
  const Image& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const SpriteBorder& border() const { return border_; }

  // The painter's upload of the pixels: valid while `owner` is that painter's token (a
  // painter of another renderer uploads again). Freed with the sprite.
  struct GpuCopy {
    std::weak_ptr<const int> owner;
    std::shared_ptr<Texture> texture;
  };
  GpuCopy& gpuCopy() const { return gpu_; }

private:
  Image image_;
  SpriteBorder border_;
  mutable GpuCopy gpu_;
};

// Reads a PNG as a sprite; null with `error` naming the file when it cannot.
std::shared_ptr<Sprite> LoadSprite(const std::filesystem::path& file, SpriteBorder border, std::string& error);

// The slice file: one sprite a line, `<name> left=N bottom=N right=N top=N` (any of the four),
// '#' starts a comment. nullopt on a bad line, with the file and line in `error`.
std::optional<std::map<std::string, SpriteBorder>> ParseSliceFile(std::string_view text, std::string_view origin,
                                                                  std::string& error);

// Registers the "Sprite" loader for <dataRoot>/assets/sprites.
void InstallSpriteLoader(Engine& engine, const std::filesystem::path& dataRoot);

}  // namespace ks
