/*
 * Reads a file whole, testing its size before opening it, and fills the caller's text only on
 * success.
 */
#include "engine/core/file.h"

#include <fstream>
#include <sstream>

namespace ks {

bool ReadTextFile(const std::filesystem::path& file, std::string& text, std::string& error, std::uintmax_t maxBytes) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = file.generic_string() + ": cannot be read: " + ec.message();
    return false;
  }
  if (size > maxBytes) {
    error = file.generic_string() + ": " + std::to_string(size) + " bytes is larger than a data file may be";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.generic_string() + ": cannot be opened";
    return false;
  }
  std::ostringstream ss;
  // An empty file sets the fail bit on ss, not the bad bit on in, so it succeeds with empty text.
  ss << in.rdbuf();
  if (in.bad()) {
    error = file.generic_string() + ": read failed";
    return false;
  }
  text = ss.str();
  return true;
}

}  // namespace ks
