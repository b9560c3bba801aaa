/*
 * Supplies the text tests with their input and output: it gathers the game's texts from the
 * charset files and from string literals in code and scenes, draws layouts into a grey canvas and
 * saves that as a PNG. GameTexts relies on StringLiterals, a small scanner that knows just enough
 * C++ to tell literals from comments. Each text keeps its file and line, so a failing test can
 * name its source.
 */
#include "text_test_support.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace ks::test {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// Returns the literals with the line each one starts on. Escapes stay as written, so a backslash
// before a quote remains in the result. Prefixes such as u8 need no case of their own: their
// characters are passed over one by one until the quote is reached.
std::vector<std::pair<int, std::string>> StringLiterals(const std::string& t) {
  std::vector<std::pair<int, std::string>> out;
  std::size_t i = 0;
  int line = 1;
  const std::size_t n = t.size();
  // Gives the index of the closing quote, or of the line end if none comes first. A backslash
  // skips two characters, so an escaped quote does not close the literal; that step can pass the
  // end of the text, hence the min.
  auto skipQuoted = [&](char q) {
    std::size_t j = i + 1;
    while (j < n && t[j] != q && t[j] != '\n') j += t[j] == '\\' ? 2 : 1;
    return std::min(j, n);
  };
  while (i < n) {
    const char c = t[i];
    if (c == '\n') {
      ++line, ++i;
    } else if (t.compare(i, 2, "//") == 0) {
      const std::size_t j = t.find('\n', i);
      i = j == std::string::npos ? n : j;
    } else if (t.compare(i, 2, "/*") == 0) {
      std::size_t j = t.find("*/", i + 2);
      j = j == std::string::npos ? n : j + 2;
      line += static_cast<int>(std::count(t.begin() + static_cast<std::ptrdiff_t>(i),
                                          t.begin() + static_cast<std::ptrdiff_t>(j), '\n'));
      i = j;
    } else if (c == '\'') {
      // Character literals are skipped because one holding a double quote would otherwise open a
      // string.
      i = skipQuoted('\'') + 1;
    } else if (c == 'R' && i + 1 < n && t[i + 1] == '"') {
      const std::size_t open = t.find('(', i + 2);
      // C++ allows at most 16 characters in a raw string delimiter. With more than that before the
      // parenthesis, the R is passed over as an ordinary character.
      if (open == std::string::npos || open - (i + 2) > 16) {
        ++i;
        continue;
      }
      // For R"x(...)x" the terminator is )x", so a plain quote inside the text does not end it.
      const std::string end = ")" + t.substr(i + 2, open - (i + 2)) + "\"";
      std::size_t j = t.find(end, open + 1);
      j = j == std::string::npos ? n : j;
      // Stored before the line breaks inside are counted, so a literal over several lines is
      // reported at its first.
      out.emplace_back(line, t.substr(open + 1, j - open - 1));
      line += static_cast<int>(std::count(t.begin() + static_cast<std::ptrdiff_t>(i),
                                          t.begin() + static_cast<std::ptrdiff_t>(j), '\n'));
      i = std::min(n, j + end.size());
    } else if (c == '"') {
      const std::size_t j = skipQuoted('"');
      out.emplace_back(line, t.substr(i + 1, j - i - 1));
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

std::filesystem::path SourceDir() { return KS_SOURCE_DIR; }
std::filesystem::path ShippedFontManifest() { return SourceDir() / "assets" / "fonts" / "fonts.txt"; }

std::vector<GameText> GameTexts() {
  std::vector<GameText> out;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(SourceDir() / "assets" / "text" / "charset_sources")) {
    if (e.path().extension() == ".txt") files.push_back(e.path());
  }
  // Directory iteration has no fixed order; sorting keeps the charset texts in the same order on
  // each run.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    const std::string stem = f.stem().string();  // <topic>.<language>
    const auto dot = stem.rfind('.');
    // For a file hud.ru.txt the stem is hud.ru and the language ru. Without a dot the language
    // stays empty.
    const std::string lang = dot == std::string::npos ? "" : stem.substr(dot + 1);
    std::istringstream in(ReadFile(f));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      // Blank and comment lines count too, so the number matches what an editor shows.
      ++n;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      out.push_back({Cat(f.filename().string(), ":", n), lang, line});
    }
  }
  for (const char* dir : {"game", "scenes"}) {
    const auto root = SourceDir() / dir;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc" && ext != ".json")) continue;
      for (const auto& [line, s] : StringLiterals(ReadFile(e.path()))) {
        // Bytes from 0x80 up occur in UTF-8 only in non-ASCII characters, so pure ASCII literals
        // are left out. The cast matters where char is signed and such bytes are negative.
        if (std::any_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
          out.push_back({Cat(std::filesystem::relative(e.path(), SourceDir()).string(), ":", line), "", s});
        }
      }
    }
  }
  return out;
}

void Draw(Canvas& canvas, const TextLayout& layout, const GlyphAtlas& atlas, int ox, int oy) {
  for (const PlacedGlyph& g : layout.glyphs) {
    if (g.atlas.empty()) continue;
    const int gx = ox + static_cast<int>(g.x), gy = oy + static_cast<int>(g.y);
    for (int y = 0; y < g.atlas.h; ++y) {
      for (int x = 0; x < g.atlas.w; ++x) {
        const int cx = gx + x, cy = gy + y;
        // Pixels outside the canvas are dropped, so a layout may hang over any edge.
        if (cx < 0 || cy < 0 || cx >= canvas.width || cy >= canvas.height) continue;
        const uint8_t v = atlas.pixels()[static_cast<std::size_t>(g.atlas.y + y) * atlas.width() + g.atlas.x + x];
        uint8_t& dst = canvas.pixels[static_cast<std::size_t>(cy) * canvas.width + cx];
        // Glyph boxes may overlap, as in joined Arabic. Keeping the larger value stops an empty
        // corner from erasing a neighbour's ink: 200 under 0 stays 200.
        dst = std::max(dst, v);
      }
    }
  }
}

bool WritePng(const std::filesystem::path& file, const Canvas& canvas) {
  FILE* f = std::fopen(file.string().c_str(), "wb");
  if (!f) {
    Log::Error("test: cannot write ", file.string());
    return false;
  }
  // Allocated before setjmp: a libpng error jumps back past anything constructed later.
  std::vector<uint8_t> row(static_cast<std::size_t>(canvas.width));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp returns 0 on the first pass. An error in a libpng call further down jumps back here
  // with a nonzero value, so this one branch cleans up for all of them.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    Log::Error("test: libpng failed writing ", file.string());
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width), static_cast<png_uint_32>(canvas.height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height; ++y) {
    // The canvas stores ink and the PNG stores brightness, so values are inverted: full ink, 255,
    // becomes black, and 0 becomes white.
    for (int x = 0; x < canvas.width; ++x) row[static_cast<std::size_t>(x)] = static_cast<uint8_t>(255 - canvas.at(x, y));
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered data, so a full disk may show up only here; the result of fclose
  // therefore decides success.
  return std::fclose(f) == 0;
}

}  // namespace ks::test
