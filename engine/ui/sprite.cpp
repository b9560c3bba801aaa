/*
 * Loads UI pictures and their nine-slice borders. InstallSpriteLoader reads the slice file once,
 * then registers a loader that looks up the border by sprite name and hands it with the PNG path
 * to LoadSprite. The Sprite constructor fits the border to the picture, so borders in the file
 * need not match its size.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/install.h"

namespace ks {

Sprite::Sprite(Image pixels, SpriteBorder border) : image_(std::move(pixels)), border_(border) {
  if (image_.channels != 4 || image_.Empty()) throw std::invalid_argument("a sprite needs a non-empty RGBA image");
  // A border wider than the picture would fold the slices over each other.
  border_.left = std::clamp(border_.left, 0, image_.width);
  // The right strip gets at most what the left one leaves: in a picture 10 wide, left 7 and right
  // 5 become 7 and 3.
  border_.right = std::clamp(border_.right, 0, image_.width - border_.left);
  border_.bottom = std::clamp(border_.bottom, 0, image_.height);
  border_.top = std::clamp(border_.top, 0, image_.height - border_.bottom);
}

std::shared_ptr<Sprite> LoadSprite(const std::filesystem::path& file, SpriteBorder border, std::string& error) {
  Image img;
  if (!ReadPng(file.string(), img, error)) return nullptr;
  // Tested here as well, so that a bad picture comes back as an error text and not as the
  // constructor's exception.
  if (img.channels != 4 || img.Empty()) {
    error = file.string() + ": not an RGBA picture";
    return nullptr;
  }
  return std::make_shared<Sprite>(std::move(img), border);
}

std::optional<std::map<std::string, SpriteBorder>> ParseSliceFile(std::string_view text, std::string_view origin,
                                                                  std::string& error) {
  std::map<std::string, SpriteBorder> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so that errors name the line an editor shows.
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string name, word;
    if (!(words >> name)) continue;
    SpriteBorder b;
    bool any = false;
    while (words >> word) {
      const auto eq = word.find('=');
      const std::string key = word.substr(0, eq);
      int* slot = key == "left" ? &b.left : key == "bottom" ? &b.bottom : key == "right" ? &b.right : key == "top" ? &b.top : nullptr;
      // An overflowing number leaves v untouched, so starting at -1 makes the range test reject
      // it.
      int v = -1;
      const char* first = eq == std::string::npos ? nullptr : word.data() + eq + 1;
      const char* last = word.data() + word.size();
      // Parsing must end exactly at the word's end, so "left=12px" fails, as does "left=" with
      // nothing after the sign.
      if (!slot || !first || first == last || std::from_chars(first, last, v).ptr != last || v < 0 || v > 4096) {
        error = Cat(origin, ":", number, ": '", word, "' is not left=N, bottom=N, right=N or top=N (0..4096)");
        return std::nullopt;
      }
      *slot = v;
      any = true;
    }
    if (!any) {
      error = Cat(origin, ":", number, ": sprite '", name, "' has no border");
      return std::nullopt;
    }
    // If a name is repeated, the last line replaces the earlier border.
    out[name] = b;
  }
  return out;
}

void InstallSpriteLoader(Engine& engine, const std::filesystem::path& dataRoot) {
  const std::filesystem::path dir = dataRoot / "assets" / "sprites";
  // Shared with the loader lambda, which outlives this function.
  auto borders = std::make_shared<std::map<std::string, SpriteBorder>>();
  const std::filesystem::path sliceFile = dir / "slices.txt";
  if (std::ifstream in(sliceFile, std::ios::binary); in) {
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    // A missing file just means no borders, but one bad line drops the borders of the whole file,
    // since the parser returns no partial result.
    if (auto parsed = ParseSliceFile(ss.str(), sliceFile.string(), error)) *borders = std::move(*parsed);
    else Log::Error(error, " (sprites are drawn without slices)");
  }
  engine.assets().RegisterLoader(Sprite::kAssetType, [dir, borders](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
    // The name becomes part of a file path below, so it is checked first.
    if (!IsSafeDataName(name, error)) {
      error = "sprite name '" + name + "': " + error;
      return nullptr;
    }
    auto it = borders->find(name);
    return LoadSprite(dir / (name + ".png"), it == borders->end() ? SpriteBorder{} : it->second, error);
  });
}

}  // namespace ks
