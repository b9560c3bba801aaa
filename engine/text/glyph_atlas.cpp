#include "engine/text/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace ks {
namespace {
constexpr int kPad = 1;  // clear border so bilinear sampling never bleeds a neighbour in

int PowerOfTwo(int v) {
  v = std::clamp(v, 64, 8192);
  int p = 64;
  while (p < v) p *= 2;
  return p;
}
}  // namespace

GlyphAtlas::GlyphAtlas(int initialSize, int maxSize) {
  initialSize_ = PowerOfTwo(initialSize);
  maxSize_ = std::max(initialSize_, PowerOfTwo(maxSize));
  width_ = height_ = initialSize_;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  MarkDirty({0, 0, width_, height_});
}

void GlyphAtlas::Reset() {
  width_ = height_ = initialSize_;
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  shelves_.clear();
  nextShelfY_ = 0;
  ++generation_;
  dirty_ = {};
  MarkDirty({0, 0, width_, height_});
}

std::optional<AtlasRect> GlyphAtlas::Place(int w, int h) {
  const int pw = w + kPad, ph = h + kPad;
  // Best fit among shelves tall enough, so small glyphs do not waste tall shelves.
  Shelf* best = nullptr;
  for (Shelf& s : shelves_) {
    if (s.height >= ph && s.cursor + pw <= width_ && (!best || s.height < best->height)) best = &s;
  }
  if (!best && nextShelfY_ + ph <= height_ && pw <= width_) {
    // New shelves get a little headroom so sizes that differ by a pixel or two share them.
    const int shelfH = std::min(ph + ph / 8, height_ - nextShelfY_);
    shelves_.push_back({nextShelfY_, shelfH, 0});
    nextShelfY_ += shelfH;
    best = &shelves_.back();
  }
  if (!best) return std::nullopt;
  AtlasRect r{best->cursor, best->y, w, h};
  best->cursor += pw;
  return r;
}

bool GlyphAtlas::Grow() {
  if (width_ >= maxSize_ && height_ >= maxSize_) return false;
  // Height first: existing shelves keep their width, and a taller bitmap adds new shelves.
  const int nw = height_ > width_ ? width_ * 2 : width_;
  const int nh = height_ > width_ ? height_ : height_ * 2;
  std::vector<uint8_t> grown(static_cast<std::size_t>(nw) * nh, 0);
  for (int y = 0; y < height_; ++y) {
    std::memcpy(&grown[static_cast<std::size_t>(y) * nw], &pixels_[static_cast<std::size_t>(y) * width_],
                static_cast<std::size_t>(width_));
  }
  pixels_.swap(grown);
  width_ = nw;
  height_ = nh;
  dirty_ = {};
  MarkDirty({0, 0, width_, height_});
  return true;
}

std::optional<AtlasRect> GlyphAtlas::Insert(int w, int h, const uint8_t* src, int pitch) {
  if (w <= 0 || h <= 0) return AtlasRect{};
  if (w + kPad > maxSize_ || h + kPad > maxSize_ || !src || pitch < w) return std::nullopt;
  std::optional<AtlasRect> r = Place(w, h);
  while (!r && Grow()) r = Place(w, h);
  if (!r) return std::nullopt;
  for (int y = 0; y < h; ++y) {
    std::memcpy(&pixels_[static_cast<std::size_t>(r->y + y) * width_ + r->x],
                src + static_cast<std::size_t>(y) * pitch, static_cast<std::size_t>(w));
  }
  MarkDirty(*r);
  return r;
}

void GlyphAtlas::MarkDirty(const AtlasRect& r) {
  if (r.empty()) return;
  if (dirty_.empty()) {
    dirty_ = r;
    return;
  }
  const int x0 = std::min(dirty_.x, r.x), y0 = std::min(dirty_.y, r.y);
  const int x1 = std::max(dirty_.x + dirty_.w, r.x + r.w);
  const int y1 = std::max(dirty_.y + dirty_.h, r.y + r.h);
  dirty_ = {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace ks
