/*
 * Turns a string into positioned glyph boxes with texture coordinates, rasterising through
 * FreeType on demand into one shared atlas. Faces must be loaded first, since a layout without
 * them comes back empty. Layout splits the text into paragraphs, resolves characters to a face and
 * glyph, measures them, lets BreakLines choose the lines and only then places glyphs and stores
 * their bitmaps. Glyph records are kept across calls, but a stored bitmap counts only for the
 * atlas generation it was inserted in, so a layout carries the generation its coordinates belong
 * to.
 */
#include "engine/text/font_set.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/text/char_class.h"
#include "engine/text/line_breaker.h"
#include "engine/text/utf8.h"

namespace ks {
namespace {

struct KeyHash {
  // The glyph index takes the low 32 bits, the size starts at bit 32 and the face at bit 48, so
  // the parts do not overlap: face 1, size 16, glyph 5 gives 0x0001001000000005.
  std::size_t operator()(const GlyphKey& k) const {
    return std::hash<uint64_t>()((uint64_t{k.face} << 48) ^ (uint64_t{k.pixelSize} << 32) ^ k.glyph);
  }
};

struct Face {
  FT_Face ft = nullptr;
  std::string language;
  std::string name;  // file name, for log lines
  // 0 until SetSize first succeeds. Setting a size on the FreeType face anywhere else would make
  // this stale and load glyphs at the wrong size.
  int pixelSize = 0; // size currently set on the FreeType face
};

// Cached state of one glyph at one size. Metrics and the bitmap box stay known across atlas
// resets; only the stored rectangle goes out of date with its generation.
struct Glyph {
  bool tried = false;     // metrics were asked of FreeType
  bool loaded = false;    // and FreeType could load the glyph; otherwise it draws nothing
  bool rendered = false;  // the bitmap box below is known
  float advance = 0;
  int left = 0, top = 0, w = 0, h = 0;
  bool stored = false;     // `rect` holds the bitmap in atlas generation `storedGeneration`
  uint32_t storedGeneration = 0;
  AtlasRect rect;
};

// One character resolved for layout.
struct Item {
  char32_t c;
  GlyphKey key;
  bool draws;     // has a bitmap to place
  bool missing;   // no face has it; drawn as the first face's box
};

constexpr char32_t kLineSeparator = 0x2028;
constexpr char32_t kParagraphSeparator = 0x2029;

}  // namespace

// Owns the FreeType library, the faces and the caches. GlyphKey and faceFor refer to faces by
// index, so faces may be appended but not removed or reordered.
struct FontSet::Impl {
  FT_Library library = nullptr;
  std::vector<Face> faces;
  GlyphAtlas atlas;
  std::unordered_map<GlyphKey, Glyph, KeyHash> glyphs;
  // (code point, preferred language slot) -> face, or -1.
  std::unordered_map<uint64_t, int> faceFor;
  std::vector<std::string> languages;  // the distinct tags of the chain; slot = index + 1
  std::unordered_set<char32_t> reportedMissing;
  bool reportedAtlasFull = false;

  Impl(int atlasSize, int atlasMax) : atlas(atlasSize, atlasMax) {
    if (FT_Init_FreeType(&library) != 0) {
      // A null library makes Load return false, so the chain stays empty and Layout and Metrics
      // return early.
      library = nullptr;
      Log::Error("text: FreeType failed to start; no text will be drawn");
    }
  }
  ~Impl() {
    // Faces go before the library, because FT_Done_FreeType destroys any faces it still has and
    // releasing them afterwards would touch freed memory.
    for (Face& f : faces) FT_Done_Face(f.ft);
    if (library) FT_Done_FreeType(library);
  }

  bool SetSize(Face& f, int px) {
    if (f.pixelSize == px) return true;
    if (FT_Set_Pixel_Sizes(f.ft, 0, static_cast<FT_UInt>(px)) != 0) return false;
    f.pixelSize = px;
    return true;
  }

  // Returns 0 for an empty or unlisted tag, meaning no preference. The comparison is exact, so
  // "zh" does not select a face tagged "zh-Hant".
  int LanguageSlot(std::string_view lang) const {
    for (std::size_t i = 0; i < languages.size(); ++i) {
      if (languages[i] == lang) return static_cast<int>(i) + 1;
    }
    return 0;
  }

  // Looks first among faces tagged with the preferred language, then through the whole chain in
  // order. The slot is part of the cache key because the same Han character may come from
  // different faces in different languages. A result of -1 is cached too, so a missing character
  // is searched for once per slot until Load clears the cache.
  int FaceFor(char32_t c, int slot) {
    const uint64_t key = (uint64_t{static_cast<uint32_t>(slot)} << 32) | c;
    if (auto it = faceFor.find(key); it != faceFor.end()) return it->second;
    int found = -1;
    if (slot > 0) {
      const std::string& lang = languages[static_cast<std::size_t>(slot - 1)];
      for (std::size_t i = 0; i < faces.size() && found < 0; ++i) {
        if (faces[i].language == lang && FT_Get_Char_Index(faces[i].ft, c) != 0) found = static_cast<int>(i);
      }
    }
    for (std::size_t i = 0; i < faces.size() && found < 0; ++i) {
      if (FT_Get_Char_Index(faces[i].ft, c) != 0) found = static_cast<int>(i);
    }
    faceFor.emplace(key, found);
    return found;
  }

  // The result lands in the face's single glyph slot, so callers must read it before loading
  // another glyph from that face. The size is set first because different sizes share one FT_Face.
  bool LoadGlyph(const GlyphKey& key, bool render) {
    Face& f = faces[key.face];
    return SetSize(f, key.pixelSize) &&
           FT_Load_Glyph(f.ft, key.glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
           (!render || FT_Render_Glyph(f.ft->glyph, FT_RENDER_MODE_LIGHT) == 0);
  }

  // Loads a glyph's metrics and, when `store`, makes sure its bitmap sits in the atlas of the
  // current generation. `mayReset` lets a full atlas be emptied to make room.
  Glyph& Fetch(const GlyphKey& key, bool store, bool mayReset) {
    // References to unordered_map elements survive rehashing, so the returned Glyph stays valid
    // when later calls add entries.
    Glyph& g = glyphs[key];
    if (!g.tried) {
      // Marked before loading, so a glyph that fails is neither retried nor logged again.
      g.tried = true;
      g.loaded = LoadGlyph(key, false);
      if (!g.loaded) {
        Log::Warning("text: ", faces[key.face].name, " cannot load glyph ", key.glyph, " at ",
                     key.pixelSize, " px");
        return g;
      }
      // FreeType gives advances in 26.6 fixed point: 640 becomes 10 pixels.
      g.advance = static_cast<float>(faces[key.face].ft->glyph->advance.x) / 64.0f;
    }
    // Measuring stops here and leaves the atlas alone, so line breaking cannot trigger a reset.
    if (!store || !g.loaded) return g;
    const uint32_t generation = atlas.generation();
    // A glyph known to have an empty bitmap needs no atlas space in any generation.
    if (g.rendered && (g.w == 0 || g.h == 0)) return g;
    if (g.stored && g.storedGeneration == generation) return g;
    // Already found no room in this generation, and may not make any.
    if (g.rendered && !g.stored && g.storedGeneration == generation && !mayReset) return g;
    if (!LoadGlyph(key, true)) {
      Log::Warning("text: ", faces[key.face].name, " cannot render glyph ", key.glyph, " at ",
                   key.pixelSize, " px");
      g.loaded = false;
      return g;
    }
    const FT_GlyphSlot slot = faces[key.face].ft->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.rendered = true;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = static_cast<int>(bm.width);
    g.h = static_cast<int>(bm.rows);
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) g.w = g.h = 0;  // only 8-bit coverage is packed
    if (g.w == 0 || g.h == 0) return g;
    // FreeType may hand rows bottom-up (negative pitch); the atlas wants them top-down.
    const uint8_t* src = bm.buffer;
    int pitch = bm.pitch;
    std::vector<uint8_t> rows;
    if (pitch < 0) {
      rows.resize(static_cast<std::size_t>(g.w) * static_cast<std::size_t>(g.h));
      for (int y = 0; y < g.h; ++y) {
        // The output's top row comes from the last row in memory: with 3 rows and a pitch of -8, y
        // = 0 reads from offset 16. Copying only the width also packs the rows tightly, hence the
        // new pitch.
        const uint8_t* row = bm.buffer + static_cast<std::ptrdiff_t>(-pitch) * (g.h - 1 - y);
        std::memcpy(&rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w)], row,
                    static_cast<std::size_t>(g.w));
      }
      src = rows.data();
      pitch = g.w;
    }
    std::optional<AtlasRect> r = atlas.Insert(g.w, g.h, src, pitch);
    // A glyph as large as the atlas limit does not cause a reset, which would discard the other
    // bitmaps with little hope of fitting it.
    if (!r && mayReset && g.w < atlas.maxSize() && g.h < atlas.maxSize()) {
      atlas.Reset();  // every stored rect is now stale: their generation no longer matches
      r = atlas.Insert(g.w, g.h, src, pitch);
    }
    // Read after the possible reset, so the new generation is recorded. It is set on failure as
    // well, which lets the check above skip repeated attempts while nothing has changed.
    g.storedGeneration = atlas.generation();
    g.stored = r.has_value();
    g.rect = r.value_or(AtlasRect{});
    if (!r && !reportedAtlasFull) {
      reportedAtlasFull = true;
      Log::Warning("text: glyph atlas full at ", atlas.width(), "x", atlas.height(),
                   "; some glyphs are not drawn");
    }
    return g;
  }

  // Picks face and glyph for one character. The chain must not be empty, since a character without
  // a face falls back to face 0; Layout ensures this by returning early.
  Item Resolve(char32_t c, int slot, int px) {
    Item it{c, {}, false, false};
    if (text::IsInvisible(c)) return it;
    // A tab borrows the glyph of a space, and its advance is widened to four spaces later.
    const char32_t shown = c == U'\t' ? U' ' : c;
    int face = FaceFor(shown, slot);
    uint32_t glyphIndex = 0;
    if (face < 0) {
      it.missing = true;
      face = 0;  // glyph 0: the first face's "missing" box
      // The set holds at most 256 characters, which bounds both its memory and the number of
      // warnings; insert reports whether the character is new.
      if (reportedMissing.size() < 256 && reportedMissing.insert(c).second) {
        Log::Warning("text: no font has a glyph for U+", std::hex, static_cast<uint32_t>(c));
      }
    } else {
      glyphIndex = FT_Get_Char_Index(faces[static_cast<std::size_t>(face)].ft, shown);
    }
    it.key = {static_cast<uint16_t>(face), static_cast<uint16_t>(px), glyphIndex};
    // Spaces and tabs keep a key for their advance but never ask for a bitmap.
    it.draws = !text::IsBreakSpace(c);
    return it;
  }

  // Must agree with the pen movement in Layout, including the factor for tabs, or measured line
  // widths would differ from the drawn ones.
  float Advance(const Item& it) {
    if (text::IsInvisible(it.c)) return 0;
    const float a = Fetch(it.key, false, false).advance;
    return it.c == U'\t' ? a * 4 : a;
  }
};

FontSet::FontSet(int atlasSize, int atlasMaxSize) : impl_(std::make_unique<Impl>(atlasSize, atlasMaxSize)) {}
// Defined here because unique_ptr needs the complete Impl type to destroy it.
FontSet::~FontSet() = default;
FontSet::FontSet(FontSet&&) noexcept = default;
FontSet& FontSet::operator=(FontSet&&) noexcept = default;

GlyphAtlas& FontSet::atlas() { return impl_->atlas; }
const GlyphAtlas& FontSet::atlas() const { return impl_->atlas; }
std::size_t FontSet::faceCount() const { return impl_->faces.size(); }

// Appends to the existing chain and skips faces that cannot be used, so true means at least one
// was added, not that all were. Existing indices stay the same, which keeps cached glyphs valid.
bool FontSet::Load(const std::vector<FontFace>& faces) {
  Impl& m = *impl_;
  if (!m.library) return false;
  bool any = false;
  for (const FontFace& spec : faces) {
    // Face indices are stored in 16 bits in GlyphKey.
    if (m.faces.size() >= 0xFFFF) {
      Log::Error("text: too many font faces; ", spec.path.string(), " skipped");
      break;
    }
    FT_Face ft = nullptr;
    const std::string file = spec.path.string();
    if (FT_New_Face(m.library, file.c_str(), spec.faceIndex, &ft) != 0) {
      Log::Error("text: cannot open font face ", spec.faceIndex, " of ", file);
      continue;
    }
    if (!FT_IS_SCALABLE(ft)) {
      Log::Error("text: font ", file, " is not scalable; skipped");
      FT_Done_Face(ft);
      continue;
    }
    if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) {
      Log::Error("text: font ", file, " has no Unicode character map; skipped");
      FT_Done_Face(ft);
      continue;
    }
    m.faces.push_back({ft, spec.language, spec.path.filename().string(), 0});
    // A tag is added once and at the end, so slots already handed out keep their meaning.
    if (!spec.language.empty() && m.LanguageSlot(spec.language) == 0) m.languages.push_back(spec.language);
    any = true;
  }
  m.faceFor.clear();  // a new face may now be the first to have a character
  return any;
}

bool FontSet::Load(const std::vector<std::filesystem::path>& files) {
  std::vector<FontFace> faces;
  faces.reserve(files.size());
  for (const auto& f : files) faces.push_back({f, 0, {}});
  return Load(faces);
}

bool FontSet::LoadManifest(const std::filesystem::path& manifest) {
  const auto faces = ReadFontManifest(manifest);
  return faces && Load(*faces);
}

// Asks the faces directly instead of using the faceFor cache, so it works on a const object and
// logs nothing.
bool FontSet::HasGlyph(char32_t c) const {
  for (const Face& f : impl_->faces) {
    if (FT_Get_Char_Index(f.ft, c) != 0) return true;
  }
  return false;
}

namespace {
int ValidPixelSize(float pixelSize) {
  if (!std::isfinite(pixelSize)) {
    Log::Warning("text: pixelSize ", pixelSize, " is not a number; using 16");
    return 16;
  }
  // Rounding comes before the range check, so 15.5 becomes 16 and a value is judged by the size
  // that would be used.
  const long px = std::lround(pixelSize);
  if (px < FontSet::kMinPixelSize || px > FontSet::kMaxPixelSize) {
    const int clamped = static_cast<int>(std::clamp<long>(px, FontSet::kMinPixelSize, FontSet::kMaxPixelSize));
    Log::Warning("text: pixelSize ", pixelSize, " outside ", FontSet::kMinPixelSize, "..",
                 FontSet::kMaxPixelSize, "; using ", clamped);
    return clamped;
  }
  return static_cast<int>(px);
}
}  // namespace

LineMetrics FontSet::Metrics(float pixelSize) {
  Impl& m = *impl_;
  // Line metrics come from the first face alone, so fallback faces do not change the line height.
  if (m.faces.empty()) return {};
  Face& f = m.faces[0];
  if (!m.SetSize(f, ValidPixelSize(pixelSize))) return {};
  const FT_Size_Metrics& sm = f.ft->size->metrics;
  return {static_cast<float>(sm.ascender) / 64.0f, static_cast<float>(sm.descender) / 64.0f,
          static_cast<float>(sm.height) / 64.0f};
}

TextLayout FontSet::Layout(std::string_view utf8, float pixelSize, const LayoutOptions& options) {
  // The temporary UTF-32 string lives until the full expression ends, which covers the whole call.
  return Layout(std::u32string_view(Utf8ToU32(utf8)), pixelSize, options);
}

TextLayout FontSet::Layout(std::u32string_view text, float pixelSize, const LayoutOptions& options) {
  Impl& m = *impl_;
  TextLayout out;
  if (m.faces.empty()) return out;
  const int px = ValidPixelSize(pixelSize);
  float maxWidth = options.maxWidth;
  if (!std::isfinite(maxWidth) || maxWidth < 0) {
    Log::Warning("text: maxWidth ", maxWidth, " is invalid; using unlimited width");
    // From here on, 0 stands for no width limit.
    maxWidth = 0;
  }
  float spacing = options.lineSpacing;
  if (!std::isfinite(spacing) || spacing <= 0 || spacing > 100) {
    Log::Warning("text: lineSpacing ", spacing, " is invalid; using 1");
    spacing = 1;
  }

  std::string language = options.language;
  if (language.empty()) {
    // Kana is tested before Hangul, so text with both counts as Japanese. Text with only Han
    // characters gets no guess and follows chain order.
    if (std::any_of(text.begin(), text.end(), text::IsKana)) language = "ja";
    else if (std::any_of(text.begin(), text.end(), text::IsHangul)) language = "ko";
  }
  const int slot = m.LanguageSlot(language);

  // px is already rounded and clamped, so the second validation inside Metrics does not warn
  // again.
  const LineMetrics lm = Metrics(static_cast<float>(px));
  out.lineHeight = lm.lineHeight * spacing;

  // Lines as display-order items, with their widths.
  struct Line {
    std::vector<Item> items;
    float width;
  };
  std::vector<Line> lines;
  std::size_t start = 0;
  std::vector<Item> para;
  std::vector<float> adv;
  std::u32string reading;
  // The condition allows start to equal the size, so empty text and text ending in a newline still
  // process a final empty paragraph.
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != U'\n' && text[end] != kLineSeparator &&
           text[end] != kParagraphSeparator) {
      ++end;
    }
    std::u32string_view p = text.substr(start, end - start);
    if (!p.empty() && p.back() == U'\r') p.remove_suffix(1);
    bool rtl = options.direction == TextDirection::RightToLeft;
    if (options.direction == TextDirection::Auto) rtl = text::IsRightToLeftParagraph(p);
    // Wrapping works in reading order; display-order right-to-left text reads from its end.
    reading.assign(p.begin(), p.end());
    if (rtl) std::reverse(reading.begin(), reading.end());
    para.clear();
    adv.clear();
    for (char32_t c : reading) {
      // para and adv grow in step with reading, because the spans from BreakLines index all three.
      para.push_back(m.Resolve(c, slot, px));
      adv.push_back(m.Advance(para.back()));
    }
    const float limit = options.wrap ? maxWidth : 0;
    for (const text::LineSpan& s : text::BreakLines(reading, adv, limit)) {
      Line line{{para.begin() + static_cast<std::ptrdiff_t>(s.begin), para.begin() + static_cast<std::ptrdiff_t>(s.end)},
                s.width};
      // Each line is turned back to display order after breaking, because placement runs from left
      // to right.
      if (rtl) std::reverse(line.items.begin(), line.items.end());
      lines.push_back(std::move(line));
    }
    if (end >= text.size()) break;
    start = end + 1;
  }

  for (const Line& l : lines) out.width = std::max(out.width, l.width);
  out.height = out.lineHeight * static_cast<float>(lines.size());
  // Without a limit, lines align within the widest line. With wrapping off, a given maxWidth still
  // serves as the alignment box.
  const float box = maxWidth > 0 ? maxWidth : out.width;

  // Placement stores bitmaps; should the atlas fill up and reset midway, the glyphs placed
  // before point at stale rectangles, so the pass runs once more on the fresh atlas.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint32_t generation = m.atlas.generation();
    // Results of an abandoned first pass are dropped here so that glyphs and lines are not
    // doubled.
    out.glyphs.clear();
    out.lines.clear();
    out.missingGlyphs = false;
    for (std::size_t li = 0; li < lines.size(); ++li) {
      const Line& l = lines[li];
      TextLine tl;
      tl.firstGlyph = out.glyphs.size();
      tl.width = l.width;
      tl.baseline = lm.ascender + out.lineHeight * static_cast<float>(li);
      // In a box of 100, a line of 37 starts at 31 when centred, rounded down from 31.5, and at 63
      // when right-aligned. A line wider than the box gets a negative start.
      tl.x = options.alignment == TextAlign::Left     ? 0
             : options.alignment == TextAlign::Center ? std::floor((box - l.width) / 2)
                                                      : box - l.width;
      float pen = tl.x;
      for (const Item& it : l.items) {
        if (it.missing) out.missingGlyphs = true;
        if (text::IsInvisible(it.c)) continue;
        // Only the first pass may reset the atlas. The second therefore keeps one generation
        // throughout, and glyphs that find no room stay without a rectangle.
        const Glyph& g = m.Fetch(it.key, it.draws, attempt == 0);
        if (it.draws && g.loaded && g.w > 0 && g.h > 0) {
          PlacedGlyph pg;
          pg.codepoint = it.c;
          pg.key = it.key;
          pg.x = pen + static_cast<float>(g.left);
          // y grows downwards while FreeType's top is measured up from the baseline: baseline 20
          // and top 11 give y = 9.
          pg.y = tl.baseline - static_cast<float>(g.top);
          pg.w = static_cast<float>(g.w);
          pg.h = static_cast<float>(g.h);
          // A glyph without atlas space is still listed with its position and size, but with a
          // default rectangle.
          pg.atlas = g.stored ? g.rect : AtlasRect{};
          pg.line = static_cast<int>(li);
          out.glyphs.push_back(pg);
        }
        pen += it.c == U'\t' ? g.advance * 4 : g.advance;
      }
      tl.glyphCount = out.glyphs.size() - tl.firstGlyph;
      out.lines.push_back(tl);
    }
    // An unchanged generation means that no reset happened during this pass, so all its rectangles
    // are current.
    if (m.atlas.generation() == generation) break;
  }

  out.atlasGeneration = m.atlas.generation();
  out.atlasWidth = m.atlas.width();
  out.atlasHeight = m.atlas.height();
  // Coordinates are normalised only after placement, using the atlas size at that point, because
  // inserting bitmaps comes first. In an atlas 256 wide, x = 64 gives u0 = 0.25.
  const float iw = 1.0f / static_cast<float>(out.atlasWidth), ih = 1.0f / static_cast<float>(out.atlasHeight);
  for (PlacedGlyph& g : out.glyphs) {
    g.u0 = static_cast<float>(g.atlas.x) * iw;
    g.v0 = static_cast<float>(g.atlas.y) * ih;
    g.u1 = static_cast<float>(g.atlas.x + g.atlas.w) * iw;
    g.v1 = static_cast<float>(g.atlas.y + g.atlas.h) * ih;
  }
  return out;
}

}  // namespace ks
