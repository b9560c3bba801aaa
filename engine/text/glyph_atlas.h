// The glyph atlas: one CPU-side single-channel (R8) bitmap that rasterized glyphs are packed
// into on shelves, for the renderer to upload as a texture. Rows are tightly packed
// (pitch = width). Insertions mark a dirty rectangle; the renderer uploads it and calls
// ClearDirty(). When no shelf has room the bitmap doubles, up to a maximum size; past that
// Insert fails and the owner calls Reset(), which empties the atlas and bumps generation()
// so that every rectangle handed out before is known to be stale.
//
// Depends on nothing. Never touches GL; not thread-safe (main thread only).
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace ks {

struct AtlasRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

class GlyphAtlas {
public:
  // Sizes are powers of two; other values are rounded up and clamped to 64…8192.
  explicit GlyphAtlas(int initialSize = 512, int maxSize = 4096);

  // Copies a w×h bitmap (rows `pitch` bytes apart, top row first) into a free area with a
  // one-pixel clear border. A 0×0 bitmap gets an empty rect. nullopt when even the largest
  // atlas has no room, or when the bitmap is larger than the atlas can ever be.
  std::optional<AtlasRect> Insert(int w, int h, const uint8_t* pixels, int pitch);
  void Reset();

  const uint8_t* pixels() const { return pixels_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int maxSize() const { return maxSize_; }
  // Changes on Reset only: rectangles from an older generation point at other glyphs.
  uint32_t generation() const { return generation_; }

  bool dirty() const { return !dirty_.empty(); }
  // Area changed since the last ClearDirty(); the whole bitmap after it grew or was reset.
  AtlasRect dirtyRect() const { return dirty_; }
  void clearDirty() { dirty_ = {}; }

private:
  struct Shelf {
    int y, height, cursor;
  };
  std::optional<AtlasRect> Place(int w, int h);
  bool Grow();
  void MarkDirty(const AtlasRect& r);

  std::vector<uint8_t> pixels_;
  std::vector<Shelf> shelves_;
  int width_, height_, maxSize_, initialSize_;
  int nextShelfY_ = 0;
  uint32_t generation_ = 0;
  AtlasRect dirty_;
};

}  // namespace ks
