// The device as the game sees it: its system language and its local clock. The clock can be
// set (tests, scenarios); it then advances with the engine's real time.
#pragma once
#include <optional>
#include <string>

namespace ks {

class Time;

struct DateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int dayOfYear() const;  // 1 to 366
  // Parses "YYYY-MM-DD HH:MM[:SS]"; false when malformed or out of range.
  static bool Parse(const std::string& text, DateTime& out);
  std::string ToString() const;
};

class Device {
public:
  explicit Device(const Time& time) : time_(time) {}
  const std::string& systemLanguage() const { return language_; }
  void SetSystemLanguage(std::string name) { language_ = std::move(name); }
  // Pins the local clock to `now`; it then runs on with real time.
  void SetClock(const DateTime& now);
  void UseSystemClock() { pinned_.reset(); }
  DateTime LocalNow() const;

private:
  const Time& time_;
  std::string language_ = "English";
  std::optional<DateTime> pinned_;
  double pinnedAtRealtime_ = 0;
};

}  // namespace ks
