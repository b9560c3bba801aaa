/*
 * Supplies the local date and time, either from the system or from a pinned start plus the
 * engine's elapsed real time. The pinned case turns the date into seconds since 1970, adds the
 * whole seconds elapsed and converts back, so carries into the next day, month or year come from
 * the calendar functions. Dates are also parsed, range-checked and printed here.
 */
#include "engine/core/device.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/time.h"

namespace ks {
namespace {
bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
  static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Leap(y) ? 29 : d[m - 1];
}
// Days since 1970-01-01 (civil calendar).
long long DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last, so January and February belong to
  // the year before. 1970-01-01 becomes day 306 of year 1969 and yields 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
DateTime CivilFromSeconds(long long s) {
  // Rounds down for times before 1970 too: -1 gives day -1 and 86399 seconds left, which is
  // 23:59:59 on 1969-12-31.
  long long days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
  long long rem = s - days * 86400;
  long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  DateTime t;
  t.day = int(doy - (153 * mp + 2) / 5 + 1);
  // mp runs from 0 for March to 11 for February, so 10 and 11 become months 1 and 2, and the next
  // line moves them into the following year.
  t.month = int(mp < 10 ? mp + 3 : mp - 9);
  t.year = int(yoe + era * 400 + (t.month <= 2));
  t.hour = int(rem / 3600);
  t.minute = int(rem / 60 % 60);
  t.second = int(rem % 60);
  return t;
}
}  // namespace

int DateTime::dayOfYear() const {
  // For 1 March 2024 this adds up to 1 + 31 + 29 = 61.
  int n = day;
  for (int m = 1; m < month; ++m) n += DaysIn(year, m);
  return n;
}

bool DateTime::Parse(const std::string& text, DateTime& out) {
  DateTime t;
  // %n records how far each form got; only a text read to its very end counts.
  int end = -1;
  std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &end);
  // end stays -1 unless all six numbers were read, so "2024-05-06 07:08" goes on to the form
  // without seconds.
  if (end < 0 || std::size_t(end) != text.size()) {
    end = -1;
    t.second = 0;
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute, &end);
    if (end < 0 || std::size_t(end) != text.size()) return false;
  }
  // The month is checked before the day because DaysIn uses it as a table index.
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month) ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
    return false;
  // Written only on success, so a failed parse leaves the caller's value as it was.
  out = t;
  return true;
}

std::string DateTime::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

void Device::SetClock(const DateTime& now) {
  pinned_ = now;
  pinnedAtRealtime_ = time_.realtimeExact();
}

DateTime Device::LocalNow() const {
  if (pinned_) {
    long long base = DaysFromCivil(pinned_->year, pinned_->month, pinned_->day) * 86400 + pinned_->hour * 3600 +
                     pinned_->minute * 60 + pinned_->second;
    // Real time is a sum of frame lengths: 45 s may read 44.9999999, which is still 45 s.
    const double elapsed = std::floor(time_.realtimeExact() - pinnedAtRealtime_ + kTimeEpsilon);
    return CivilFromSeconds(base + (long long)elapsed);
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return t;
}

}  // namespace ks
