#include "engine/text/glyph_atlas.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ks {
namespace {

struct Stored {
  AtlasRect rect;
  uint8_t value;
};

bool Inside(const GlyphAtlas& a, const AtlasRect& r) {
  return r.x >= 0 && r.y >= 0 && r.x + r.w <= a.width() && r.y + r.h <= a.height();
}

// Each stored bitmap is filled with its own value; after all the growing every one must
// still read back whole, which also proves no two rectangles overlap.
void ExpectIntact(const GlyphAtlas& a, const std::vector<Stored>& stored) {
  for (const Stored& s : stored) {
    ASSERT_TRUE(Inside(a, s.rect));
    for (int y = 0; y < s.rect.h; ++y) {
      for (int x = 0; x < s.rect.w; ++x) {
        ASSERT_EQ(a.pixels()[(s.rect.y + y) * a.width() + s.rect.x + x], s.value)
            << "rect at " << s.rect.x << "," << s.rect.y;
      }
    }
  }
}

TEST(GlyphAtlas, GrowsUntilFullThenRefusesAndResets) {
  GlyphAtlas atlas(64, 256);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> size(1, 40);
  std::vector<Stored> stored;
  std::vector<uint8_t> bitmap;
  int refused = 0;
  for (int i = 0; i < 2000 && refused < 20; ++i) {
    const int w = size(rng), h = size(rng);
    const auto value = static_cast<uint8_t>(1 + stored.size() % 255);
    bitmap.assign(static_cast<std::size_t>(w * h), value);
    const auto r = atlas.Insert(w, h, bitmap.data(), w);
    if (!r) {
      ++refused;
      continue;
    }
    EXPECT_EQ(r->w, w);
    EXPECT_EQ(r->h, h);
    stored.push_back({*r, value});
  }
  EXPECT_EQ(atlas.width(), 256);
  EXPECT_EQ(atlas.height(), 256);
  EXPECT_GT(refused, 0);
  EXPECT_GT(stored.size(), 50u);
  ExpectIntact(atlas, stored);
  EXPECT_EQ(atlas.generation(), 0u);

  atlas.Reset();
  EXPECT_EQ(atlas.generation(), 1u);
  EXPECT_EQ(atlas.width(), 64);
  bitmap.assign(100, 9);
  const auto r = atlas.Insert(10, 10, bitmap.data(), 10);
  ASSERT_TRUE(r);
  ExpectIntact(atlas, {{*r, 9}});
}

TEST(GlyphAtlas, DirtyRectCoversWhatChanged) {
  GlyphAtlas atlas(64, 128);
  EXPECT_TRUE(atlas.dirty());  // a new atlas must be uploaded whole
  atlas.clearDirty();
  EXPECT_FALSE(atlas.dirty());
  std::vector<uint8_t> bitmap(5 * 7, 200);
  const auto a = atlas.Insert(5, 7, bitmap.data(), 5);
  const auto b = atlas.Insert(5, 7, bitmap.data(), 5);
  ASSERT_TRUE(a && b);
  const AtlasRect d = atlas.dirtyRect();
  for (const AtlasRect& r : {*a, *b}) {
    EXPECT_LE(d.x, r.x);
    EXPECT_LE(d.y, r.y);
    EXPECT_GE(d.x + d.w, r.x + r.w);
    EXPECT_GE(d.y + d.h, r.y + r.h);
  }
  atlas.clearDirty();
  // Growing moves nothing but reallocates the texture: everything is dirty.
  std::vector<uint8_t> big(60 * 60, 1);
  ASSERT_TRUE(atlas.Insert(60, 60, big.data(), 60));
  EXPECT_EQ(atlas.height(), 128);
  const AtlasRect all = atlas.dirtyRect();
  EXPECT_EQ(all.w, atlas.width());
  EXPECT_EQ(all.h, atlas.height());
}

TEST(GlyphAtlas, RejectsWhatCanNeverFit) {
  GlyphAtlas atlas(64, 128);
  std::vector<uint8_t> bitmap(200 * 10, 1);
  EXPECT_FALSE(atlas.Insert(200, 10, bitmap.data(), 200));
  EXPECT_FALSE(atlas.Insert(128, 10, bitmap.data(), 200));  // no room for the border
  EXPECT_FALSE(atlas.Insert(10, 10, nullptr, 10));
  EXPECT_FALSE(atlas.Insert(10, 10, bitmap.data(), 5));  // pitch shorter than a row
  const auto none = atlas.Insert(0, 0, nullptr, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // Sizes are powers of two within limits, whatever was asked.
  GlyphAtlas odd(100, 3);
  EXPECT_EQ(odd.width(), 128);
  EXPECT_EQ(odd.maxSize(), 128);
}

}  // namespace
}  // namespace ks
