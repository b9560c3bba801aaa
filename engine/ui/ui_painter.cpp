/*
 * Turns a list of quads into one sprite batch pass and keeps the textures it needs. SyncAtlas has
 * to come before Paint, which uses the atlas texture as it stands and skips glyph quads while
 * there is none. Sprite textures are made on first use and stored with the sprite itself.
 */
#include "engine/ui/ui_painter.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/text/glyph_atlas.h"
#include "engine/ui/sprite.h"

namespace ks {

void UiPainter::SyncAtlas(GlyphAtlas& atlas) {
  std::string error;
  // A new size needs a new texture and a full upload. After a failure atlas_ is null, so the next
  // call tries again.
  if (!atlas_ || atlasW_ != atlas.width() || atlasH_ != atlas.height()) {
    TextureOptions o;
    o.filter = TextureFilter::Linear;
    o.wrap = TextureWrap::Clamp;
    o.name = "glyph atlas";
    atlas_ = renderer_.CreateTexture(atlas.width(), atlas.height(), TextureFormat::R8, atlas.pixels(), o, error);
    if (!atlas_) {
      Log::Error("UI: cannot make the glyph atlas texture: ", error);
      return;
    }
    atlasW_ = atlas.width();
    atlasH_ = atlas.height();
    atlas.clearDirty();
    return;
  }
  if (!atlas.dirty()) return;
  const AtlasRect r = atlas.dirtyRect();
  const int x0 = std::clamp(r.x, 0, atlasW_), y0 = std::clamp(r.y, 0, atlasH_);
  const int x1 = std::clamp(r.x + r.w, 0, atlasW_), y1 = std::clamp(r.y + r.h, 0, atlasH_);
  if (x1 <= x0 || y1 <= y0) return;
  const int w = x1 - x0, h = y1 - y0;
  // The upload takes tightly packed rows, while atlas rows lie atlasW_ bytes apart: a 12 x 5 patch
  // of a 512-wide atlas becomes 60 bytes.
  scratch_.resize(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    std::copy_n(atlas.pixels() + std::size_t(y0 + y) * std::size_t(atlasW_) + std::size_t(x0), std::size_t(w),
                scratch_.data() + std::size_t(y) * std::size_t(w));
  renderer_.UpdateTexture(*atlas_, x0, y0, w, h, scratch_.data());
  atlas.clearDirty();
}

const Texture* UiPainter::TextureOf(const Sprite& s) {
  Sprite::GpuCopy& g = s.gpuCopy();
  // token_ dies with this painter, so a copy left by an earlier painter no longer matches and is
  // replaced.
  if (g.texture && g.owner.lock() == token_) return g.texture.get();
  TextureOptions o;
  o.filter = TextureFilter::Mipmapped;
  o.wrap = TextureWrap::Clamp;
  o.name = s.name().empty() ? "sprite" : s.name();
  std::string error;
  g.texture = renderer_.CreateTexture(s.image(), o, error);
  g.owner = token_;
  if (!g.texture && !warnedSprite_) {
    warnedSprite_ = true;
    Log::Error("UI: cannot upload sprite '", s.name(), "': ", error);
  }
  return g.texture.get();
}

void UiPainter::Paint(const UiGeometry& geometry, int width, int height) {
  SpriteBatch& batch = renderer_.Sprites();
  batch.Begin(width, height);
  const float h = float(height);
  for (const UiQuad& q : geometry.quads) {
    const Texture* tex = nullptr;
    if (q.glyphs) {
      tex = atlas_.get();
      if (!tex) continue;
    } else if (q.sprite) {
      tex = TextureOf(*q.sprite);
    }
    // Quads have y up from the bottom, the batch gets y down from the top: at height 720, y 700
    // becomes 20.
    const Vec2 corners[4] = {{q.p[0].x, h - q.p[0].y}, {q.p[1].x, h - q.p[1].y}, {q.p[2].x, h - q.p[2].y}, {q.p[3].x, h - q.p[3].y}};
    batch.DrawQuad(corners, q.uv, tex, q.color);
  }
  batch.End();
}

}  // namespace ks
