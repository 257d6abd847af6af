#pragma once

// Calendar helpers on dates, in the device's time zone and locale with the
// Gregorian calendar (serverDateText alone keeps the backend's zone). "Now"
// is the main run loop's wall clock.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/DateText.h"

namespace qf::foundation {

// "yyyy-MM-dd HH:mm:ss". For the device's own clock.
std::string string(Date date);
std::string stringWithDateFormat(Date date, std::string_view format);
// A date the backend wrote, shown with the calendar day and time it was
// written in (the backend's UTC+8, names in the device's language), so that a
// phone in another zone shows the same day as the backend and every page.
std::string serverDateText(Date date, std::string_view format);
// Milliseconds since 1970 as a whole number.
std::string timestamp(Date date);
// Seconds, or milliseconds when the number exceeds 1.4e11.
Date dateWithTimeStamp(double number);

Date dateAccurateToDay(Date date);
Date dateAccurateToHour(Date date);
// The date's hour and minute on 1 January 2014.
Date dateRemoveYMD(Date date);
DateComponents allDateComponent(Date date);

std::string weekDayString(Date date);
std::string shortWeekDayString(Date date);
std::string monthString(Date date);

// Whole years from the date to today; 0 for no date.
int age(std::optional<Date> date);
bool isSameDayWithDate(Date date, Date other);
bool isToday(Date date);

// Local wall-clock time expressed as UTC.
Date changeZone(Date date);
long long dayIndexSince1970(Date date);
// Calendar days from `since` to `date`; days of 23 or 25 hours count as one.
long long dayIndexSinceDate(Date date, Date since);
long long dayIndexSinceNow(Date date);

}  // namespace qf::foundation
