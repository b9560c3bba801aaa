// Reading a whole data file with a size limit and an error that names the file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace ks {

inline constexpr std::uintmax_t kMaxDataFileBytes = 64u << 20;

// False with `error` ("<file>: why") when the file is missing, unreadable or too large.
bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error,
                  std::uintmax_t maxBytes = kMaxDataFileBytes);

}  // namespace ks
