// Console log: info, warning and error lines.
// Every line goes to stderr (unless muted) and to an in-memory tail that tests and the
// scenario harness read. Depends on nothing; never throws.
#pragma once
#include <cstddef>
#include <deque>
#include <sstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

// Streams every argument into one string.
template <class... A> std::string Cat(const A&... a) {
  std::ostringstream out;
  (out << ... << a);
  return out.str();
}

enum class LogLevel { Info, Warning, Error };

class Log {
public:
  static void Write(LogLevel level, std::string_view text);

  // Each argument is streamed in turn: Log::Warning("no object '", name, "'").
  template <class... A> static void Info(const A&... a) { Write(LogLevel::Info, Cat(a...)); }
  template <class... A> static void Warning(const A&... a) { Write(LogLevel::Warning, Cat(a...)); }
  template <class... A> static void Error(const A&... a) { Write(LogLevel::Error, Cat(a...)); }

  struct Line {
    LogLevel level;
    std::string text;
  };
  // The most recent lines (at most kKeep), oldest first.
  static std::vector<Line> Lines();
  static bool Contains(std::string_view needle);
  static void Clear();
  // Stop echoing to stderr (tests that expect errors keep their output readable).
  static void SetEcho(bool echo);

  static constexpr std::size_t kKeep = 20000;
};

}  // namespace ks
