// Helpers shared by the preference store tests: a scratch folder, raw file bytes, the files
// a damaged store was moved to, and the log lines an action produced.
#pragma once
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ks::test {
namespace fs = std::filesystem;

class TempDir {
public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "ks-prefs-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

private:
  fs::path path_;
};

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Files named "<store>.corrupt-..." beside the store, without their side files.
inline std::vector<fs::path> MovedAside(const fs::path& store) {
  std::vector<fs::path> out;
  std::string prefix = store.filename().string() + ".corrupt-";
  for (const auto& e : fs::directory_iterator(store.parent_path())) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-journal") == std::string::npos && name.find("-shm") == std::string::npos)
      out.push_back(e.path());
  }
  return out;
}

// Log lines written since construction; the echo to stderr is muted meanwhile.
class LogCapture {
public:
  LogCapture() {
    Log::SetEcho(false);
    Log::Clear();
  }
  ~LogCapture() { Log::SetEcho(true); }
  std::vector<Log::Line> Take() {
    auto lines = Log::Lines();
    Log::Clear();
    return lines;
  }
  static std::string Joined(const std::vector<Log::Line>& lines) {
    std::string s;
    for (const auto& l : lines) s += l.text + "\n";
    return s;
  }
};

}  // namespace ks::test
