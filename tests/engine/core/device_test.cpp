// The device's local clock: parsing, day of the year, and a pinned clock that runs on with
// real time whatever the time scale.
#include "probe.h"

namespace ks::test {
namespace {

// The optional seconds default to 00, while a time of day is required and nothing may follow it.
TEST(DateTimeTest, ParsesValidTextsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    const char* normal;  // ToString of the result
    int dayOfYear;
  };
  // Day numbers check the leap rule: 29 February 2024 is 31 + 29 = 60, and 1 March 2023 is 31 + 28
  // + 1 = 60. The year 2100 divides by 100 but not by 400, so it has no 29 February.
  const std::vector<Case> cases = {
      {"2024-02-29 13:05", true, "2024-02-29 13:05:00", 60},
      {"2024-12-31 23:59:59", true, "2024-12-31 23:59:59", 366},
      {"2023-12-31 10:00", true, "2023-12-31 10:00:00", 365},
      {"2023-03-01 00:00", true, "2023-03-01 00:00:00", 60},
      {"2024-01-01 00:00:00", true, "2024-01-01 00:00:00", 1},
      {"2023-02-29 00:00", false, "", 0},
      {"2100-02-29 00:00", false, "", 0},
      {"2024-13-01 00:00", false, "", 0},
      {"2024-04-31 00:00", false, "", 0},
      {"2024-01-05 24:00", false, "", 0},
      {"2024-01-05 10:60", false, "", 0},
      {"2024-01-05 10:30:60", false, "", 0},
      {"2024-01-05", false, "", 0},
      {"2024-01-05 10:30x", false, "", 0},
      {"2024-01-05 10:30:00 extra", false, "", 0},
      {"garbage", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DateTime t;
    // A year that no case uses, so a refused text that still wrote to the value would show.
    t.year = 1999;
    EXPECT_EQ(DateTime::Parse(c.text, t), c.ok);
    if (c.ok) {
      EXPECT_EQ(t.ToString(), c.normal);
      EXPECT_EQ(t.dayOfYear(), c.dayOfYear);
    } else {
      EXPECT_EQ(t.year, 1999) << "a refused text leaves the value alone";
    }
  }
}

TEST_F(CoreTest, APinnedClockRunsOnWithRealTimeEvenWhenPaused) {
  DateTime start;
  ASSERT_TRUE(DateTime::Parse("2024-12-31 23:59:30", start));
  Frames(30);  // real time before pinning does not count
  engine.device().SetClock(start);
  EXPECT_EQ(engine.device().LocalNow().ToString(), "2024-12-31 23:59:30");
  engine.time().SetTimeScale(0);
  // 45 seconds of 60 frames each: 30 reach midnight and 15 go into the new year, so day, month and
  // year all roll over at time scale 0.
  Frames(45 * 60);
  DateTime now = engine.device().LocalNow();
  EXPECT_EQ(now.ToString(), "2025-01-01 00:00:15");
  EXPECT_EQ(now.dayOfYear(), 1);
  engine.device().UseSystemClock();
  // The real date is unknown here, so only a lower bound can be checked.
  EXPECT_GE(engine.device().LocalNow().year, 2024);
}

}  // namespace
}  // namespace ks::test
