/*
 * Turns the text of a font manifest into an ordered list of faces, stopping at the first bad
 * setting. ReadFontManifest loads the whole file and passes its text, name and parent folder to
 * ParseFontManifest, which does the parsing and calls ValidLanguage for language tags. Failures
 * are logged here and come back as nullopt, so a returned list holds at least one face.
 */
#include "engine/text/font_manifest.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace ks {
namespace {

bool ValidLanguage(std::string_view tag) {
  // A BCP 47 primary subtag with optional subtags: "ja", "zh-Hant".
  if (tag.size() < 2 || tag.size() > 16) return false;
  std::size_t i = 0;
  while (i < tag.size() && tag[i] >= 'a' && tag[i] <= 'z') ++i;
  // The leading lowercase run must be 2 or 3 letters: "zh-Hant" stops at the hyphen with i = 2 and
  // passes, "japanese" gives 8 and fails.
  if (i < 2 || i > 3) return false;
  for (; i < tag.size(); ++i) {
    const char c = tag[i];
    const bool ok = c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return tag.back() != '-';
}

}  // namespace

std::optional<std::vector<FontFace>> ParseFontManifest(std::string_view text,
                                                       std::string_view origin,
                                                       const std::filesystem::path& folder) {
  std::vector<FontFace> faces;
  std::istringstream in{std::string(text)};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Without a '#', find returns npos and substr keeps the whole line.
    const std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::string word;
    // Blank and comment-only lines are skipped but still counted, so logged line numbers match the
    // file. Extraction also drops the '\r' of a CRLF ending.
    if (!(words >> word)) continue;
    FontFace face;
    face.path = folder / word;
    while (words >> word) {
      const auto eq = word.find('=');
      const std::string key = word.substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
      if (key == "face" && eq != std::string::npos) {
        int v = -1;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // Requiring the parse to end at the value's last character refuses "1x"; an empty value
        // already fails in from_chars.
        if (ec != std::errc() || end != value.data() + value.size() || v < 0 || v > 255) {
          Log::Error("text: ", origin, ":", lineNo, ": face must be a number 0..255, got '",
                     value, "'");
          return std::nullopt;
        }
        face.faceIndex = v;
      } else if (key == "lang" && eq != std::string::npos) {
        if (!ValidLanguage(value)) {
          Log::Error("text: ", origin, ":", lineNo, ": lang must be a language tag such as ja "
                     "or zh-Hant, got '", value, "'");
          return std::nullopt;
        }
        face.language = value;
      } else {
        Log::Error("text: ", origin, ":", lineNo, ": unknown setting '", word,
                   "' (expected face=N or lang=TAG)");
        return std::nullopt;
      }
    }
    faces.push_back(std::move(face));
  }
  if (faces.empty()) {
    Log::Error("text: ", origin, ": lists no font face");
    return std::nullopt;
  }
  return faces;
}

std::optional<std::vector<FontFace>> ReadFontManifest(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("text: cannot read font manifest ", file.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseFontManifest(text.str(), file.string(), file.parent_path());
}

}  // namespace ks
