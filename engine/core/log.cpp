/*
 * Sends each log line to stderr and to a bounded buffer shared by the process. Writers and readers
 * take the same mutex, so calls from several threads do not interleave.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace ks {
namespace {
// The log is the one process-wide sink: it may be written from an ad-network worker thread,
// hence the mutex.
struct Sink {
  std::mutex mutex;
  std::deque<Log::Line> lines;
  bool echo = true;
};
Sink& sink() {
  // Built on first use, so logging works even from the constructors of other statics.
  static Sink s;
  return s;
}
const char* prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  // The precision bounds the output, since a string_view need not end in a null character.
  if (s.echo) std::fprintf(stderr, "[%s] %.*s\n", prefix(level), int(text.size()), text.data());
  s.lines.push_back({level, std::string(text)});
  if (s.lines.size() > kKeep) s.lines.pop_front();
}

std::vector<Log::Line> Log::Lines() {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  // The copy is finished before the lock is released, so callers can walk it freely.
  return {s.lines.begin(), s.lines.end()};
}

bool Log::Contains(std::string_view needle) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  for (const auto& l : s.lines)
    if (l.text.find(needle) != std::string::npos) return true;
  return false;
}

void Log::Clear() {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
}

void Log::SetEcho(bool echo) {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  s.echo = echo;
}

}  // namespace ks
