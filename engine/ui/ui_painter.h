// Draws UI geometry with the renderer's 2D pass: uploads sprites on first use and the parts
// of the glyph atlas that changed, then sends every quad in order (later on top). The only
// part of the UI that talks to the renderer; needs its GL context current.
#pragma once
#include <memory>
#include <vector>

#include "engine/ui/ui_geometry.h"

namespace ks {

class GlyphAtlas;
class Renderer;
class Texture;

class UiPainter {
public:
  explicit UiPainter(Renderer& renderer) : renderer_(renderer) {}

  // Brings the glyph atlas's texture up to date (call after every text has been laid out).
  void SyncAtlas(GlyphAtlas& atlas);
  // One 2D pass over a width x height screen.
  void Paint(const UiGeometry& geometry, int width, int height);
  Renderer& renderer() { return renderer_; }

private:
  const Texture* TextureOf(const Sprite& s);

  Renderer& renderer_;
  std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
  std::shared_ptr<Texture> atlas_;
  int atlasW_ = 0, atlasH_ = 0;
  std::vector<std::uint8_t> scratch_;
  bool warnedSprite_ = false;
};

}  // namespace ks
