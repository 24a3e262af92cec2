// Calendar and time: an instant of local time, its 22-character text
// "YYYY/MM/DD HH:MM:SS.CC" and the date and time texts that BBS files and people
// use. Dates run from 1901-01-01 to 2099-12-31; every fourth year is a leap year.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace TimeZN {

// Day: consecutive days have consecutive numbers. Seconds: units of 1/16384
// second since midnight. Ordered by Day, then Seconds.
struct Date_Time_Type {
  std::int32_t Day = 0;
  std::int32_t Seconds = 0;
  friend auto operator<=>(const Date_Time_Type&, const Date_Time_Type&) = default;
};

// Exactly 22 characters laid out as "YYYY/MM/DD HH:MM:SS.CC"; fields not filled
// in still hold the template's letters.
using Time_Text_Type = std::string;

enum class Time_Format_Type {
  UNKNOWN,
  YYYY_MM_DD_HH_MM_SS_CC, YYYY_MM_DD_HH_MM_SS, YYYY_MM_DD,
  YY_MM_DD_HH_MM_SS_CC, YY_MM_DD_HH_MM_SS, YY_MM_DD,
  MM_DD_YY_HH_MM_SS_CC, MM_DD_YY_HH_MM_SS, MM_DD_YY
};

// The literal's name ("YY_MM_DD").
std::string Image(Time_Format_Type Format);

struct Components_Type {
  std::int16_t Year = 1901;
  std::int16_t Month = 1;
  std::int16_t Day = 1;
  std::int16_t Hour = 0;
  std::int16_t Minute = 0;
  std::int16_t Second = 0;
  std::int16_t Hundredths = 0;
};

// Range_Error_Type for a component outside its range (year 1901-2099, month
// 1-12, day 1-31, hour 0-23, minute and second 0-59, hundredths 0-99),
// Time_Error_Type for a day that its month does not have.
Date_Time_Type Compose(std::int16_t Year, std::int16_t Month, std::int16_t Day,
                       std::int16_t Hour, std::int16_t Minute, std::int16_t Second,
                       std::int16_t Hundredths);

// Every component truncated: hundredths h made by Compose come back as h or h - 1.
Components_Type Decompose(const Date_Time_Type& Time);

Time_Text_Type Image(const Date_Time_Type& Time);

// Reads the fields at their fixed positions (separators are not examined) and
// composes them: Range_Error_Type for a field that is not an integer or out of
// range, Time_Error_Type for a day that does not exist.
Date_Time_Type Value(const Time_Text_Type& Text);

// The most detailed form of the first date order (year-month-day with four
// digits, then with two, then month-day-year) whose fields all hold integers
// within bounds. Separators are not examined; never fails.
Time_Format_Type Format_Of(const std::string& Text);

// Text's fields copied into "YYYY/MM/DD HH:MM:SS.CC"; what Text does not give
// (the century of a two-digit year, for one) keeps the template's letters.
Time_Text_Type Standardize(const std::string& Text);

// The instant of a clock reading: its hundredths h become h * 10000000 / 61035
// units, truncated (so they can image one lower than Compose would give).
Date_Time_Type Reading_Value(const Clock::Reading_Type& Reading);

// The current local time from the platform clock.
Date_Time_Type Clock_Now();

}  // namespace TimeZN
