/*
 * Checks how dates are read, written and compared under three sets of rules: the device's zone and
 * language, the fixed +08 form of model dates, and +08 with the device's language. Tests set the
 * zone and locale on the shared device, and where "now" matters they also set the run loop's wall
 * clock, before calling the helpers. Expected instants are epoch seconds, so an error in the zone
 * shows up as a shift of whole hours. The text helpers for countdowns and for the gap between two
 * times are covered as well.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "foundation/DateText.h"
#include "foundation/NSDateCommon.h"
#include "foundation/NSStringDateCommon.h"
#include "network/NSStringCommon.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/RunLoop.h"
#include "tests/support/runtime/RuntimeFixture.h"
#include "tests/support/runtime/ScopedTimeZone.h"

namespace qf::foundation {
namespace {

using std::chrono::seconds;

Date at(long long epochSeconds) { return Date(seconds(epochSeconds)); }

class DateHelpers : public qf::testing::RuntimeFixture {
 protected:
  // Writes to the one current device, so the setting holds for the later calls of a test until it
  // is set again. Naming a zone alone also puts the language back to zh_CN.
  void setDevice(const char* zone, const char* locale = "zh_CN") {
    platform::Device::current().timeZoneId = zone;
    platform::Device::current().localeId = locale;
  }
};

TEST_F(DateHelpers, ReadsAndWritesStandardTextInTheDeviceZone) {
  setDevice("Asia/Shanghai");
  const auto parsed = date("2016-08-01 09:30:00");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, at(1470015000));  // 01:30 UTC
  EXPECT_EQ(string(*parsed), "2016-08-01 09:30:00");

  setDevice("America/New_York", "en_US");
  // New York is at UTC-4 in August, so the same text means an instant 12 hours, or 43200 s, later
  // than in Shanghai: 1470015000 + 43200 = 1470058200.
  EXPECT_EQ(date("2016-08-01 09:30:00"), at(1470058200));  // 13:30 UTC
  EXPECT_EQ(date(string(at(1470058237))), at(1470058237));

  // Parsing is strict: other separators, a month 13, February 30, trailing text and a missing time
  // all give no value, rather than rolling over or reading just the valid start.
  for (const char* bad : {"2016/08/01 09:30:00", "2016-13-40 09:30:00", "2016-02-30 10:00:00",
                          "2016-08-01 09:30:00 extra", "2016-08-01", "", "garbage"}) {
    EXPECT_EQ(date(bad), std::nullopt) << bad;
  }
  // A pattern without a time gives midnight in the device's zone, here 04:00 UTC.
  EXPECT_EQ(dateWithDateFormat("2016/08/01", "yyyy/MM/dd"), at(1470024000));
  EXPECT_EQ(stringWithDateFormat(at(1470058200), "HH:mm"), "09:30");
}

TEST_F(DateHelpers, ServerDatesKeepTheDayAndTimeTheyWereWrittenIn) {
  // The text is read as +08 time, so the instant behind it is 2026-12-14 16:00 UTC. Formatting it
  // in the device's zone would show the wrong day in UTC and Los Angeles.
  const auto written = DateText::readModelDate("2026-12-15 00:00:00");
  ASSERT_TRUE(written);
  for (const char* zone : {"Asia/Shanghai", "UTC", "America/Los_Angeles", "Pacific/Kiritimati"}) {
    SCOPED_TRACE(zone);
    qf::testing::ScopedTimeZone scoped(zone);
    EXPECT_EQ(serverDateText(*written, "yyyy-MM-dd HH:mm:ss"), "2026-12-15 00:00:00");
    EXPECT_EQ(serverDateText(*written, "yyyy年MM月dd日"), "2026年12月15日");
  }
  qf::testing::ScopedTimeZone utc("UTC");
  // The general formatter does follow the zone, and 16:00 UTC still belongs to the 14th. Callers
  // that show a server's date therefore need serverDateText().
  EXPECT_EQ(stringWithDateFormat(*written, "yyyy-MM-dd"), "2026-12-14") << "the device's clock keeps its zone";
  setDevice("UTC", "en_US");
  EXPECT_EQ(serverDateText(*written, "EEEE"), "Tuesday") << "names in the device's language";
}

TEST_F(DateHelpers, Timestamps) {
  EXPECT_EQ(dateWithTimeStamp(1470000000), at(1470000000));
  // Large values are taken as milliseconds and smaller ones as seconds, so this and the line
  // before give the same instant.
  EXPECT_EQ(dateWithTimeStamp(1470000000000.0), at(1470000000));
  EXPECT_EQ(dateWithTimeStamp(9000000000.0), at(9000000000LL));
  // Not above the threshold, so seconds: beyond the clock's range, which holds the latest date it can.
  EXPECT_GT(dateWithTimeStamp(140000000000.0), at(9000000000LL));
  // A double this far out of range has to be clamped before conversion, since casting it straight
  // to an integer type is undefined behaviour in C++.
  EXPECT_LT(dateWithTimeStamp(-1e300), at(-9000000000LL));
  EXPECT_EQ(timestamp(at(1)), "1000");
  EXPECT_EQ(timestamp(at(1470000000)), "1470000000000");
  // The result is in milliseconds and keeps the part below a second: 1.5 s becomes 1500, not 1000.
  EXPECT_EQ(timestamp(Date(std::chrono::milliseconds(1500))), "1500");
}

TEST_F(DateHelpers, TruncationAndComponents) {
  setDevice("Asia/Shanghai");
  const Date d = at(1470015045);  // 2016-08-01 09:30:45 +08, a Monday
  EXPECT_EQ(string(dateAccurateToDay(d)), "2016-08-01 00:00:00");
  EXPECT_EQ(string(dateAccurateToHour(d)), "2016-08-01 09:00:00");
  // Hour and minute are kept, the 45 seconds are dropped, and the date is replaced by a fixed day,
  // so that two times of day can be compared whatever their dates.
  EXPECT_EQ(string(dateRemoveYMD(d)), "2014-01-01 09:30:00");
  const DateComponents c = allDateComponent(d);
  // Weekdays are numbered from Sunday as 1, which makes this Monday a 2.
  EXPECT_EQ((std::array{c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday}),
            (std::array{2016, 8, 1, 9, 30, 45, 2}));
  EXPECT_EQ(weekDayString(d), "星期一");
  EXPECT_EQ(shortWeekDayString(d), "周一");
  EXPECT_EQ(monthString(d), "八月");
  EXPECT_EQ(weekDayString(at(1470015045 - 86400)), "星期日");
  EXPECT_EQ(monthString(at(1483200000)), "一月");  // 2017-01-01 +08
  EXPECT_EQ(monthString(at(1483200000 - 1)), "十二月");
  // The instant itself is moved by the device's offset from UTC, so the result is a different
  // point in time and not another view of the same one.
  EXPECT_EQ(changeZone(d), d + seconds(8 * 3600));
  EXPECT_EQ(dayIndexSince1970(at(16 * 3600)), 1);  // 1970-01-02 00:00 +08
  // Local midnight is the boundary: 16:00 UTC is 00:00 at +08, and one second earlier still counts
  // as day 0.
  EXPECT_EQ(dayIndexSince1970(at(16 * 3600 - 1)), 0);
}

TEST_F(DateHelpers, DayIndexCountsCalendarDays) {
  setDevice("Asia/Shanghai");
  const Date lateEvening = *date("2016-08-01 23:59:00");
  const Date justAfterMidnight = *date("2016-08-02 00:01:00");
  // Two minutes apart, yet one day, because midnight lies between them. Dividing the elapsed
  // seconds by 86400 would give 0. Swapping the arguments flips the sign.
  EXPECT_EQ(dayIndexSinceDate(justAfterMidnight, lateEvening), 1);
  EXPECT_EQ(dayIndexSinceDate(lateEvening, justAfterMidnight), -1);
  EXPECT_EQ(dayIndexSinceDate(lateEvening, *date("2016-08-01 00:00:01")), 0);

  // 2016-03-13 has 23 hours in New York, 2016-11-06 has 25.
  setDevice("America/New_York", "en_US");
  EXPECT_EQ(dayIndexSinceDate(*date("2016-03-14 00:01:00"), *date("2016-03-13 23:59:00")), 1);
  // Noon to noon is just 23 hours here, so a division by 86400 s would give 0 days instead of 1.
  EXPECT_EQ(dayIndexSinceDate(*date("2016-03-13 12:00:00"), *date("2016-03-12 12:00:00")), 1);
  // The gap is 25 hours and 2 minutes, because the day between has 25 hours. Two midnights are
  // crossed, so the index is 2 although little more than one day has passed.
  EXPECT_EQ(dayIndexSinceDate(*date("2016-11-07 00:01:00"), *date("2016-11-05 23:59:00")), 2);
  EXPECT_EQ(changeZone(*date("2016-07-01 12:00:00")), *date("2016-07-01 12:00:00") - seconds(4 * 3600));

  loop().setWallSeconds(1470015045);  // 2016-08-01 01:30:45 UTC = 2016-07-31 21:30:45 New York
  // Now is still July 31 in New York, so August 2 is two days ahead; counting from the UTC date
  // would give 1.
  EXPECT_EQ(dayIndexSinceNow(*date("2016-08-02 08:00:00")), 2);
  EXPECT_TRUE(isToday(*date("2016-07-31 00:00:00")));
  // August 1 has begun in UTC but not in the device's zone, which decides what today is.
  EXPECT_FALSE(isToday(*date("2016-08-01 00:00:00")));
  EXPECT_TRUE(isSameDayWithDate(*date("2016-07-31 00:00:00"), *date("2016-07-31 23:59:59")));
}

TEST_F(DateHelpers, AgeCountsBirthdays) {
  setDevice("Asia/Shanghai");
  loop().setWallSeconds(1470015045);  // 2016-08-01 09:30:45 +08
  struct Row {
    const char* born;
    int expected;
  };
  const Row rows[] = {
      {"1986-08-02 00:00:00", 29},                               // birthday tomorrow
      {"1986-08-01 00:00:00", 30},                               // birthday today
      {"1986-07-31 00:00:00", 30}, {"1986-09-01 00:00:00", 29},  // later month
      {"2016-08-01 00:00:00", 0},
  };
  // With now at 2016-08-01, the year difference for 1986 is 30, less one while the birthday is
  // still to come: August 2 gives 29, August 1 already gives 30.
  for (const Row& row : rows) {
    EXPECT_EQ(age(date(row.born)), row.expected) << row.born;
  }
  // A missing birth date gives 0, the same as someone born today, so callers cannot tell the two
  // apart by the result.
  EXPECT_EQ(age(std::nullopt), 0);
}

TEST_F(DateHelpers, TimeHeaderGapAndDateOfDateTime) {
  setDevice("Asia/Shanghai");
  struct Row {
    const char* later;
    const char* earlier;
    bool expected;
  };
  const Row rows[] = {
      {"2016-08-01 09:40:00", "2016-08-01 09:30:00", false},  // 10 minutes
      {"2016-08-01 09:47:00", "2016-08-01 09:30:00", true},   // 17 minutes
      {"2016-08-01 09:46:40", "2016-08-01 09:30:00", false},  // exactly 1000 s
      {"2016-08-01 09:46:41", "2016-08-01 09:30:00", true},
      {"2016-08-01 09:30:00", "2016-08-01 09:47:00", false},  // receiver earlier
      {"2016-08-01 09:30:00", "not a date", true},            // unreadable: the epoch
      {"not a date", "2016-08-01 09:30:00", false},
  };
  // The result is true when the first time is more than 1000 s after the second, whatever the
  // function's name suggests. 09:46:40 less 09:30:00 is exactly 1000 s and gives false; one second
  // more gives true. An unreadable text counts as the epoch, so it makes the gap huge as the
  // second argument and negative as the first.
  for (const Row& row : rows) {
    EXPECT_EQ(network::isPoorOneMinutesWithTheDataStr(row.later, row.earlier), row.expected)
        << row.later << " / " << row.earlier;
  }
  EXPECT_EQ(network::getDateFromDateTime("2016-08-01 09:30:00"), "2016-08-01");
  // Without a time part the text comes back unchanged, and a missing text stays missing instead of
  // becoming empty.
  EXPECT_EQ(network::getDateFromDateTime("2016-08-01"), "2016-08-01");
  EXPECT_EQ(network::getDateFromDateTime(""), "");
  EXPECT_EQ(network::getDateFromDateTime(std::nullopt), std::nullopt);
}

TEST(CountdownText, DaysHoursMinutesSeconds) {
  struct Row {
    std::int64_t seconds;
    const char* prefix;
    const char* expected;
  };
  const Row rows[] = {
      {90061, "", "01天01时01分01秒"},     {-5, "", "00天00时00分00秒"},
      {0, "剩余", "剩余00天00时00分00秒"}, {100 * 86400, "", "100天00时00分00秒"},
      {59, "", "00天00时00分59秒"},        {INT64_MAX, "", "106751991167300天15时30分07秒"},
      {INT64_MIN, "", "00天00时00分00秒"},
  };
  // 90061 is 86400 + 3600 + 60 + 1, hence one of each unit. Days are padded to two digits but may
  // grow beyond them, negative values show as zero, and the two extreme integers check that the
  // arithmetic does not overflow.
  for (const Row& row : rows) {
    EXPECT_EQ(network::getRemainingFormateDayHourScoreSeconds(row.seconds, row.prefix), row.expected) << row.seconds;
  }
}

TEST_F(DateHelpers, FixedRegimeIgnoresTheDevice) {
  for (const char* zone : {"America/Los_Angeles", "Asia/Tokyo", "UTC"}) {
    // The Arabic locale would show in the output, for instance through its own digits, if the
    // device's language reached the fixed form.
    setDevice(zone, "ar_EG");
    SCOPED_TRACE(zone);
    EXPECT_EQ(DateText::readModelDate("2017-03-05 08:00:00"), at(1488672000));  // 00:00 UTC
    // Both separators are read, while writing uses dashes, as the last check in the loop shows.
    EXPECT_EQ(DateText::readModelDate("2017/03/05 08:00:00"), at(1488672000));
    for (const char* bad : {"2017-03-05", "2017-03-05 08:00", "2017.03.05 08:00:00", "2017-02-29 08:00:00", ""}) {
      EXPECT_EQ(DateText::readModelDate(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(DateText::writeModelDate(at(1488672000)), "2017-03-05 08:00:00");
    EXPECT_EQ(DateText::writeModelDate(*DateText::readModelDate("2017/03/05 23:59:59")), "2017-03-05 23:59:59");
  }
}

// The usual model date shapes are read without ICU; every text must still
// give what ICU's strict parse of the two patterns gives.
TEST_F(DateHelpers, ModelDatesReadAsIcuReadsThem) {
  // The samples sit where a hand-written reader may part from ICU: leap days, fields one past
  // their range, the calendar change of October 1582, the years around 1900, 2100 and 2200, and
  // malformed texts of nearly the right length.
  const char* const texts[] = {
      "2017-03-05 08:00:00", "2017/03/05 23:59:59", "2024-02-29 12:00:00", "2023-02-29 12:00:00",
      "2017-04-31 00:00:00", "2017-13-01 00:00:00", "2017-00-10 00:00:00", "2017-03-00 00:00:00",
      "2017-03-05 24:00:00", "2017-03-05 08:60:00", "2017-03-05 08:00:60", "1583-01-01 00:00:00",
      "1582-10-15 00:00:00", "1582-10-04 12:00:00", "0001-01-01 00:00:00", "9999-12-31 23:59:59",
      "1900-01-01 00:00:00", "2100-12-31 23:59:59", "1899-12-31 23:59:59", "2101-01-01 00:00:00",
      "2200-12-31 23:59:59",
      "2017-3-5 8:0:0",      "2017-03-05T08:00:00", "2017-03/05 08:00:00", "+017-03-05 08:00:00",
      "2017-03-05 08:00:0a", "2017-03-05 08:00:00 ", " 2017-03-05 08:00:00"};
  for (const char* text : texts) {
    // The expected value is computed by ICU and not written down, trying dashes first and then
    // slashes, so an odd text is right when both readers agree, including on having no value.
    auto icu = DateText::parse(text, "yyyy-MM-dd HH:mm:ss", DateText::Regime::Fixed);
    if (!icu) icu = DateText::parse(text, "yyyy/MM/dd HH:mm:ss", DateText::Regime::Fixed);
    EXPECT_EQ(DateText::readModelDate(text), icu) << text;
  }
}

TEST_F(DateHelpers, BeijingZoneKeepsTheDeviceLanguage) {
  setDevice("America/Los_Angeles", "zh_CN");
  const Date sundayInBeijing = at(1488672000);  // 2017-03-05 08:00 +08, still Saturday in Los Angeles
  // The instant is 08:00 on Sunday at +08 and 16:00 on Saturday in Los Angeles, so the weekday
  // shows which zone was used and its language shows which locale.
  EXPECT_EQ(DateText::format(sundayInBeijing, "EEEE", DateText::Regime::BeijingZone), "星期日");
  EXPECT_EQ(DateText::format(sundayInBeijing, "EEEE", DateText::Regime::Device), "星期六");
  setDevice("America/Los_Angeles", "en_US");
  EXPECT_EQ(DateText::format(sundayInBeijing, "EEEE HH", DateText::Regime::BeijingZone), "Sunday 08");
  // A formatter made for one language or zone is not reused for another.
  EXPECT_EQ(DateText::format(sundayInBeijing, "EEEE", DateText::Regime::BeijingZone), "Sunday");
  setDevice("Asia/Tokyo", "en_US");
  // The device regime must follow the new zone at once: 00:00 UTC is 09 in Tokyo, where the +08
  // form gave 08.
  EXPECT_EQ(DateText::format(sundayInBeijing, "EEEE HH", DateText::Regime::Device), "Sunday 09");
}

}  // namespace
}  // namespace qf::foundation
