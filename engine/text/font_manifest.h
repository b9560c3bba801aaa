// The face chain file (assets/fonts/fonts.txt): one face per line, in fallback order,
// `<file> [face=N] [lang=TAG]`, '#' starts a comment. Files are relative to the manifest's
// folder. A bad line fails the whole file, logged with the file and line, so a half-read
// chain never ships.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

struct FontFace {
  std::filesystem::path path;
  int faceIndex = 0;     // face inside a collection (.ttc)
  std::string language;  // preferred for text of this language ("ja", "zh", "ar"); may be empty
};

// `origin` names the text in log lines; `folder` resolves relative file names.
std::optional<std::vector<FontFace>> ParseFontManifest(std::string_view text,
                                                       std::string_view origin,
                                                       const std::filesystem::path& folder);
std::optional<std::vector<FontFace>> ReadFontManifest(const std::filesystem::path& file);

}  // namespace ks
