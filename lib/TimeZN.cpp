/*
 * Converts between instants, calendar components and texts. Compose checks components and packs
 * them into a day number and units since midnight; Decompose undoes that, and the fixed
 * 22-character text is written and read through these two. Looser date texts take another path:
 * one table of field positions drives Match, whose result Format_Of turns into a format name and
 * Standardize into a copy in the common layout. Clock readings bypass Compose and its checks and
 * share only Day_Number with it.
 */
#include "lib/TimeZN.h"

#include <algorithm>
#include <cmath>

#include "platform/Failures.h"
#include "lib/StriZN.h"
#include "platform/Numbers.h"

namespace TimeZN {

namespace {

// A full day is 86400 * 16384 = 1415577600 units, which still fits the 32-bit Seconds.
constexpr std::int64_t Units_Per_Second = 16384;  // Date_Time_Type's unit
constexpr std::int64_t Days_Per_Cycle = 4 * 365 + 1;  // 1901 starts a cycle; its fourth year leaps
// Its positions must agree with the Target values in Groups, since Standardize overwrites a copy
// of it in place.
const std::string Template = "YYYY/MM/DD HH:MM:SS.CC";

// The plain rule agrees with the Gregorian calendar for 1901 to 2099: 2000 was a leap year, and
// 1900 and 2100 lie outside.
bool Is_Leap(int Year) { return Year % 4 == 0; }

int Days_In_Month(int Year, int Month) {
  static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && Is_Leap(Year) ? 29 : Days[Month - 1];
}

// Day 0 is 1901-01-01. Also used for clock readings, which are not range-checked.
std::int32_t Day_Number(int Year, int Month, int Day) {
  // Years / 4 counts the leap days of finished years only; the current year's comes in through its
  // month lengths. 1904/03/01 gives 3 * 365 + 0 + 31 + 29 = 1155.
  int Years = Year - 1901;
  std::int64_t Number = static_cast<std::int64_t>(Years) * 365 + Years / 4;
  for (int M = 1; M < Month && M <= 12; ++M) Number += Days_In_Month(Year, M);
  return static_cast<std::int32_t>(Number + Day - 1);
}

// A text field: its first position (from 1), width and bounds, and where
// Standardize puts it in the template.
struct Field_Type {
  int First;
  int Width;
  int Lo;
  int Hi;
  int Target;
};

// One date order: three date fields, three time fields, the hundredths, and
// the forms reached after 3, 6 and 7 passing fields.
struct Group_Type {
  Field_Type Fields[7];
  Time_Format_Type Forms[3];
};

// The order settles ambiguous texts: 01/02/03 is taken as year-month-day, while 12/31/99 fails
// there, 31 being no month, and falls through to month-day-year. Two-digit years have Target 3,
// behind the century's letters.
const Group_Type Groups[3] = {
    {{{1, 4, 0, 9999, 1}, {6, 2, 1, 12, 6}, {9, 2, 1, 31, 9}, {12, 2, 0, 23, 12},
      {15, 2, 0, 59, 15}, {18, 2, 0, 59, 18}, {21, 2, 0, 99, 21}},
     {Time_Format_Type::YYYY_MM_DD, Time_Format_Type::YYYY_MM_DD_HH_MM_SS,
      Time_Format_Type::YYYY_MM_DD_HH_MM_SS_CC}},
    {{{1, 2, 0, 99, 3}, {4, 2, 1, 12, 6}, {7, 2, 1, 31, 9}, {10, 2, 0, 23, 12},
      {13, 2, 0, 59, 15}, {16, 2, 0, 59, 18}, {19, 2, 0, 99, 21}},
     {Time_Format_Type::YY_MM_DD, Time_Format_Type::YY_MM_DD_HH_MM_SS,
      Time_Format_Type::YY_MM_DD_HH_MM_SS_CC}},
    {{{1, 2, 1, 12, 6}, {4, 2, 1, 31, 9}, {7, 2, 0, 99, 3}, {10, 2, 0, 23, 12},
      {13, 2, 0, 59, 15}, {16, 2, 0, 59, 18}, {19, 2, 0, 99, 21}},
     {Time_Format_Type::MM_DD_YY, Time_Format_Type::MM_DD_YY_HH_MM_SS,
      Time_Format_Type::MM_DD_YY_HH_MM_SS_CC}},
};

bool Passes(const std::string& Text, const Field_Type& Field) {
  std::size_t End = static_cast<std::size_t>(Field.First - 1 + Field.Width);
  // Must precede substr, which throws when it starts beyond the end; a short text should merely
  // fail to match.
  if (Text.size() < End) return false;
  return StriZN::Is_Integer(Text.substr(Field.First - 1, Field.Width), Field.Lo, Field.Hi);
}

bool All_Pass(const std::string& Text, const Group_Type& Group, int From, int To) {
  for (int I = From; I < To; ++I) {
    if (!Passes(Text, Group.Fields[I])) return false;
  }
  return true;
}

// The first group whose date fields pass, and how many of its fields count
// (3, 6 or 7); Count 0 when no group fits.
struct Match_Type {
  const Group_Type* Group = nullptr;
  int Count = 0;
};

Match_Type Match(const std::string& Text) {
  for (const Group_Type& Group : Groups) {
    if (!All_Pass(Text, Group, 0, 3)) continue;
    Match_Type Result{&Group, 3};
    // The time counts only as a whole: "2024/05/06 12:30" stays at 3 for want of seconds. A failed
    // time does not send the search on to the next group.
    if (All_Pass(Text, Group, 3, 6)) {
      Result.Count = 6;
      if (All_Pass(Text, Group, 6, 7)) Result.Count = 7;
    }
    return Result;
  }
  return Match_Type{};
}

// Bounds are left to Compose: a month of 13 gets through here and is refused there.
std::int16_t Field_Value(const std::string& Text, int First, int Width) {
  std::size_t End = static_cast<std::size_t>(First - 1 + Width);
  std::int64_t Value = 0;
  if (Text.size() < End || !Numbers::Integer_Value(Text.substr(First - 1, Width), Value)) {
    throw Range_Error_Type("TimeZN.Value: field is not an integer");
  }
  return static_cast<std::int16_t>(Value);  // at most four characters: always fits
}

}  // namespace

std::string Image(Time_Format_Type Format) {
  switch (Format) {
    case Time_Format_Type::UNKNOWN: return "UNKNOWN";
    case Time_Format_Type::YYYY_MM_DD_HH_MM_SS_CC: return "YYYY_MM_DD_HH_MM_SS_CC";
    case Time_Format_Type::YYYY_MM_DD_HH_MM_SS: return "YYYY_MM_DD_HH_MM_SS";
    case Time_Format_Type::YYYY_MM_DD: return "YYYY_MM_DD";
    case Time_Format_Type::YY_MM_DD_HH_MM_SS_CC: return "YY_MM_DD_HH_MM_SS_CC";
    case Time_Format_Type::YY_MM_DD_HH_MM_SS: return "YY_MM_DD_HH_MM_SS";
    case Time_Format_Type::YY_MM_DD: return "YY_MM_DD";
    case Time_Format_Type::MM_DD_YY_HH_MM_SS_CC: return "MM_DD_YY_HH_MM_SS_CC";
    case Time_Format_Type::MM_DD_YY_HH_MM_SS: return "MM_DD_YY_HH_MM_SS";
    case Time_Format_Type::MM_DD_YY: return "MM_DD_YY";
  }
  return "UNKNOWN";
}

Date_Time_Type Compose(std::int16_t Year, std::int16_t Month, std::int16_t Day,
                       std::int16_t Hour, std::int16_t Minute, std::int16_t Second,
                       std::int16_t Hundredths) {
  if (Year < 1901 || Year > 2099 || Month < 1 || Month > 12 || Day < 1 || Day > 31 ||
      Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
      Hundredths < 0 || Hundredths > 99) {
    throw Range_Error_Type("TimeZN.Compose: component out of range");
  }
  // Has to follow the range check, because Days_In_Month indexes its table by Month without a
  // test.
  if (Day > Days_In_Month(Year, Month)) throw Time_Error_Type("TimeZN.Compose: no such day");
  // One hundredth is 163.84 units and rounds to 164. Even 23:59:59.99 stays short of midnight
  // after rounding, so nothing carries into the day.
  double Seconds = Hour * 3600.0 + Minute * 60.0 + Second + Hundredths / 100.0;
  return Date_Time_Type{Day_Number(Year, Month, Day),
                        static_cast<std::int32_t>(std::llround(Seconds * Units_Per_Second))};
}

Components_Type Decompose(const Date_Time_Type& Time) {
  Components_Type Result;
  std::int64_t Days = Time.Day;
  // Division rounding down, where C++ would cut toward zero: day -1 gives cycle -1 and In_Cycle
  // 1460, the last day of 1900.
  std::int64_t Cycle = Days >= 0 ? Days / Days_Per_Cycle : -((-Days - 1) / Days_Per_Cycle) - 1;
  std::int64_t In_Cycle = Days - Cycle * Days_Per_Cycle;
  // The cap serves the last day of a cycle: 1460 / 365 is 4, but that day is December 31 of the
  // fourth year.
  std::int64_t Year_In_Cycle = std::min<std::int64_t>(In_Cycle / 365, 3);
  int Year = static_cast<int>(1901 + 4 * Cycle + Year_In_Cycle);
  int Day_Of_Year = static_cast<int>(In_Cycle - 365 * Year_In_Cycle);
  int Month = 1;
  // Day_Of_Year counts from 0, so a value equal to the month's length already belongs to the next
  // month: 31 in January becomes February 1.
  while (Month < 12 && Day_Of_Year >= Days_In_Month(Year, Month)) {
    Day_Of_Year -= Days_In_Month(Year, Month);
    ++Month;
  }
  Result.Year = static_cast<std::int16_t>(Year);
  Result.Month = static_cast<std::int16_t>(Month);
  Result.Day = static_cast<std::int16_t>(Day_Of_Year + 1);

  // Whole parts of exact quotients: the same truncation as on the seconds as a
  // real number, without its rounding.
  std::int64_t Units = Time.Seconds;
  Result.Hour = static_cast<std::int16_t>(Units / (3600 * Units_Per_Second));
  Units -= Result.Hour * 3600 * Units_Per_Second;
  Result.Minute = static_cast<std::int16_t>(Units / (60 * Units_Per_Second));
  Units -= Result.Minute * 60 * Units_Per_Second;
  Result.Second = static_cast<std::int16_t>(Units / Units_Per_Second);
  Units -= Result.Second * Units_Per_Second;
  // Truncation can lose one: 0.04 s is stored as 655 units, and 65500 / 16384 gives 3.
  Result.Hundredths = static_cast<std::int16_t>(Units * 100 / Units_Per_Second);
  return Result;
}

Time_Text_Type Image(const Date_Time_Type& Time) {
  Components_Type C = Decompose(Time);
  // StriZN::Image fills with zeros by default and cuts leading digits that do not fit, so the
  // fields keep their widths.
  return StriZN::Image(C.Year, 4) + "/" + StriZN::Image(C.Month, 2) + "/" +
         StriZN::Image(C.Day, 2) + " " + StriZN::Image(C.Hour, 2) + ":" +
         StriZN::Image(C.Minute, 2) + ":" + StriZN::Image(C.Second, 2) + "." +
         StriZN::Image(C.Hundredths, 2);
}

// A text from Standardize is accepted only if its fields were all filled; leftover template
// letters are not integers.
Date_Time_Type Value(const Time_Text_Type& Text) {
  return Compose(Field_Value(Text, 1, 4), Field_Value(Text, 6, 2), Field_Value(Text, 9, 2),
                 Field_Value(Text, 12, 2), Field_Value(Text, 15, 2), Field_Value(Text, 18, 2),
                 Field_Value(Text, 21, 2));
}

Time_Format_Type Format_Of(const std::string& Text) {
  Match_Type Found = Match(Text);
  if (Found.Group == nullptr) return Time_Format_Type::UNKNOWN;
  return Found.Group->Forms[Found.Count == 3 ? 0 : Found.Count == 6 ? 1 : 2];
}

Time_Text_Type Standardize(const std::string& Text) {
  Time_Text_Type Result = Template;
  Match_Type Found = Match(Text);
  // Without a match Count is 0, so the null Group is not touched and the bare template is
  // returned.
  for (int I = 0; I < Found.Count; ++I) {
    const Field_Type& Field = Found.Group->Fields[I];
    // Equal widths on both sides keep the length at 22: "12/31/99" becomes "YY99/12/31
    // HH:MM:SS.CC".
    Result.replace(Field.Target - 1, Field.Width, Text, Field.First - 1, Field.Width);
  }
  return Result;
}

Date_Time_Type Reading_Value(const Clock::Reading_Type& Reading) {
  // One hundredth becomes 163 units here, against 164 from Compose, and Decompose then shows it as
  // 0.
  std::int64_t Seconds = Reading.Hour * 3600 + Reading.Minute * 60 + Reading.Second;
  // A hundredth is 10000000 ns and a unit 61035 ns, 1/16384 s to the nanosecond.
  std::int64_t Units = Seconds * Units_Per_Second +
                       static_cast<std::int64_t>(Reading.Hundredths) * 10000000 / 61035;
  return Date_Time_Type{Day_Number(Reading.Year, Reading.Month, Reading.Day),
                        static_cast<std::int32_t>(Units)};
}

Date_Time_Type Clock_Now() { return Reading_Value(Clock::Now()); }

}  // namespace TimeZN
