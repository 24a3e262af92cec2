/*
 * Checks the path of a time text through TimeZN: recognising its format, filling it into one fixed
 * template, turning it into a day number plus units of 1/16384 second, and imaging it back. Most
 * tests are tables of texts or numbers with the result expected for each. Compose and Value round
 * hundredths to the nearest unit, whereas Decompose, Image and the clock conversion truncate, so
 * several expected values sit one hundredth or one unit lower than a reader might think.
 */
#include "lib/TimeZN.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Failures.h"

namespace {

using TimeZN::Time_Format_Type;

TEST(TimeZN_Format_Of, FirstMatchingDateOrderThenMostDetailedForm) {
  struct Case {
    const char* Text;
    Time_Format_Type Expected;
  };
  // A date order matches when its month and day are in range: 05/06/94 cannot be year first
  // because 94 is no day, so it falls to month first. The time part counts only when complete, and
  // a single digit of hundredths is ignored, giving the form without them. Separators may be any
  // character, and text after a full match does no harm.
  const Case Cases[] = {
      {"01/02/03", Time_Format_Type::YY_MM_DD},
      {"12/31/94", Time_Format_Type::MM_DD_YY},
      {"05/06/94", Time_Format_Type::MM_DD_YY},
      {"94/05/06", Time_Format_Type::YY_MM_DD},
      {"12/05/26", Time_Format_Type::YY_MM_DD},  // year first wins when both read
      {"1994/05/06", Time_Format_Type::YYYY_MM_DD},
      {"1994/05/06 12:30", Time_Format_Type::YYYY_MM_DD},  // time part too short
      {"1994/05/06 24:00:00", Time_Format_Type::YYYY_MM_DD},
      {"1994/05/06 13:07:09", Time_Format_Type::YYYY_MM_DD_HH_MM_SS},
      {"1994/05/06 13:07:09.4", Time_Format_Type::YYYY_MM_DD_HH_MM_SS},
      {"1994/05/06 13:07:09.45", Time_Format_Type::YYYY_MM_DD_HH_MM_SS_CC},
      {"1994/05/06 13:07:09.45 and more", Time_Format_Type::YYYY_MM_DD_HH_MM_SS_CC},
      {"1994x05y06z13:07:09!45", Time_Format_Type::YYYY_MM_DD_HH_MM_SS_CC},
      {"94/05/06 13:07:09", Time_Format_Type::YY_MM_DD_HH_MM_SS},
      {"94/05/06 13:07:09.45", Time_Format_Type::YY_MM_DD_HH_MM_SS_CC},
      {"05-06-94 10:15", Time_Format_Type::MM_DD_YY},
      {"05/06/94 13:07:09", Time_Format_Type::MM_DD_YY_HH_MM_SS},
      {"05/06/94 13:07:09.45", Time_Format_Type::MM_DD_YY_HH_MM_SS_CC},
      {"0000/01/01", Time_Format_Type::YYYY_MM_DD},
      {"+5/01/01", Time_Format_Type::YY_MM_DD},
      {"1994/13/06", Time_Format_Type::UNKNOWN},
      {" 1/02/03", Time_Format_Type::UNKNOWN},
      {"01/02/0", Time_Format_Type::UNKNOWN},
      {"hello", Time_Format_Type::UNKNOWN},
      {"", Time_Format_Type::UNKNOWN},
  };
  for (const Case& C : Cases) {
    // Comparing the images instead of the enum values makes a failure print the format names.
    EXPECT_EQ(TimeZN::Image(TimeZN::Format_Of(C.Text)), TimeZN::Image(C.Expected))
        << '"' << C.Text << '"';
  }
}

TEST(TimeZN_Format_Of, LiteralNames) {
  EXPECT_EQ(TimeZN::Image(Time_Format_Type::UNKNOWN), "UNKNOWN");
  EXPECT_EQ(TimeZN::Image(Time_Format_Type::YYYY_MM_DD_HH_MM_SS_CC), "YYYY_MM_DD_HH_MM_SS_CC");
  EXPECT_EQ(TimeZN::Image(Time_Format_Type::MM_DD_YY), "MM_DD_YY");
}

TEST(TimeZN_Standardize, FieldsCopiedIntoTemplate) {
  struct Case {
    const char* Text;
    const char* Expected;
  };
  // Fields that were not recognised keep their template letters. A two-digit year fills only the
  // last two year positions, giving YY94, and month-first dates are reordered. In 05-06-94 10:15
  // the time lacks seconds, so none of it is copied.
  const Case Cases[] = {
      {"1994-05-06", "1994/05/06 HH:MM:SS.CC"},
      {"05-06-94 10:15", "YY94/05/06 HH:MM:SS.CC"},
      {"94/05/06 13:07:09", "YY94/05/06 13:07:09.CC"},
      {"94-05-06-13-07-09-45", "YY94/05/06 13:07:09.45"},
      {"05/06/94 13:07:09.45", "YY94/05/06 13:07:09.45"},
      {"1994-05-06-13-07-09-45", "1994/05/06 13:07:09.45"},
      {"1994/05/06 13:07:09", "1994/05/06 13:07:09.CC"},
      {"", "YYYY/MM/DD HH:MM:SS.CC"},
      {"hello", "YYYY/MM/DD HH:MM:SS.CC"},
  };
  for (const Case& C : Cases) EXPECT_EQ(TimeZN::Standardize(C.Text), C.Expected) << C.Text;
}

TEST(TimeZN_Value, RangeErrorVersusTimeError) {
  // A field outside its own range, a template letter left in place or a text cut short is a range
  // error. The years accepted run from 1901 to 2099, so both neighbours, 1900 and 2100, are
  // refused here.
  const char* Range_Errors[] = {
      "YY94/05/06 HH:MM:SS.CC", "0000/01/01 00:00:00.00", "1900/12/31 23:59:59.99",
      "2100/01/01 00:00:00.00", "1994/13/01 00:00:00.00", "1994/00/01 00:00:00.00",
      "1994/05/32 00:00:00.00", "1994/05/00 00:00:00.00", "1994/05/06 24:00:00.00",
      "1994/05/06 13:60:00.00", "1994/05/06 13:07:60.00", "1994/05/06 13:07:09.-1",
      "1994/05/06 13:07:09.4",  "1994/05/06",             "",
  };
  for (const char* Text : Range_Errors) {
    EXPECT_THROW(TimeZN::Value(Text), Range_Error_Type) << Text;
  }
  // Here each field is in range by itself, but the month does not have that day. 2099 is no leap
  // year, as 2099 divided by 4 leaves 3.
  const char* Time_Errors[] = {
      "1994/02/29 00:00:00.00", "1996/02/30 00:00:00.00", "1994/04/31 00:00:00.00",
      "1994/06/31 00:00:00.00", "1994/09/31 00:00:00.00", "1994/11/31 00:00:00.00",
      "2099/02/29 00:00:00.00",
  };
  for (const char* Text : Time_Errors) {
    EXPECT_THROW(TimeZN::Value(Text), Time_Error_Type) << Text;
  }
  // Leap days in and around the century, then the first and last moments that Value accepts.
  for (const char* Text : {"1996/02/29 00:00:00.00", "1904/02/29 00:00:00.00",
                           "2000/02/29 00:00:00.00", "1901/01/01 00:00:00.00",
                           "2099/12/31 23:59:59.99"}) {
    EXPECT_NO_THROW(TimeZN::Value(Text)) << Text;
  }
}

TEST(TimeZN_Value, SeparatorsAreNotExamined) {
  EXPECT_EQ(TimeZN::Value("1994-05-06T13:07:09,45"), TimeZN::Value("1994/05/06 13:07:09.45"));
}

TEST(TimeZN_Image, RoundTripsThroughValue) {
  const char* Exact[] = {
      "1994/05/06 13:07:09.00", "1994/05/06 13:07:00.00", "1994/05/06 13:00:00.00",
      "1994/05/06 00:00:00.00", "1994/05/06 13:07:09.45", "1980/01/01 00:00:00.00",
      "1901/01/01 00:00:00.00", "2099/12/31 23:59:59.50", "1996/02/29 12:00:00.75",
      "2000/12/31 23:59:59.01",
  };
  // These hundredths come back unchanged because rounding to units did not go below them: .45 is
  // 7372.8 units, stored as 7373, which is 45.001 hundredths and truncates to 45.
  for (const char* Text : Exact) EXPECT_EQ(TimeZN::Image(TimeZN::Value(Text)), Text);
  // .99 is 16220.16 units, stored as 16220. That is 98.999 hundredths, which truncates to 98.
  EXPECT_EQ(TimeZN::Image(TimeZN::Value("1994/05/06 13:07:09.99")), "1994/05/06 13:07:09.98");
  EXPECT_EQ(TimeZN::Image(TimeZN::Compose(1994, 5, 6, 13, 7, 9, 45)), "1994/05/06 13:07:09.45");
}

TEST(TimeZN_Decompose, HundredthsAreTruncatedNotRounded) {
  struct Case {
    std::int16_t In;
    std::int16_t Out;
  };
  // 4 becomes 3 because 655.36 units are stored as 655, or 3.998 hundredths. 25, 50 and 75 are
  // whole numbers of units and lose nothing.
  const Case Cases[] = {{0, 0}, {1, 1}, {4, 3}, {25, 25}, {50, 50}, {75, 75}, {99, 98}};
  for (const Case& C : Cases) {
    EXPECT_EQ(TimeZN::Decompose(TimeZN::Compose(1994, 5, 6, 23, 59, 59, C.In)).Hundredths, C.Out)
        << C.In;
  }
  for (std::int16_t H = 0; H <= 99; ++H) {
    TimeZN::Components_Type C = TimeZN::Decompose(TimeZN::Compose(2001, 1, 2, 23, 59, 59, H));
    // Rounding moves the value by at most half a unit, about 0.003 hundredths, so truncation can
    // lose one hundredth but no more. The seconds, minutes and hours must not change with it.
    EXPECT_TRUE(C.Hundredths == H || C.Hundredths == H - 1) << H;
    EXPECT_EQ(C.Hour, 23);
    EXPECT_EQ(C.Minute, 59);
    EXPECT_EQ(C.Second, 59);
  }
}

TEST(TimeZN_Compose, EveryDayOfTheSpanFollowsTheLastAndComesBack) {
  static const int Month_Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::int32_t Previous = 0;
  bool First = true;
  for (int Year = 1901; Year <= 2099; ++Year) {
    for (int Month = 1; Month <= 12; ++Month) {
      // Dividing by 4 is enough for the leap rule in this span: the one century year between 1901
      // and 2099 is 2000, which is a leap year.
      int Days = Month == 2 && Year % 4 == 0 ? 29 : Month_Days[Month - 1];
      for (int Day = 1; Day <= Days; ++Day) {
        TimeZN::Date_Time_Type T = TimeZN::Compose(
            static_cast<std::int16_t>(Year), static_cast<std::int16_t>(Month),
            static_cast<std::int16_t>(Day), 0, 0, 0, 0);
        // The first date has no predecessor to compare with. ASSERT rather than EXPECT ends the
        // test at the first wrong day, since one slip could otherwise repeat over more than 72,000
        // dates.
        if (!First) {
          ASSERT_EQ(T.Day, Previous + 1) << Year << '/' << Month << '/' << Day;
        }
        First = false;
        Previous = T.Day;
        TimeZN::Components_Type C = TimeZN::Decompose(T);
        ASSERT_TRUE(C.Year == Year && C.Month == Month && C.Day == Day)
            << Year << '/' << Month << '/' << Day;
      }
    }
  }
}

TEST(TimeZN_Compose, SecondsAreNearestUnits) {
  EXPECT_EQ(TimeZN::Compose(1994, 5, 6, 0, 0, 0, 0).Seconds, 0);
  EXPECT_EQ(TimeZN::Compose(1994, 5, 6, 0, 0, 0, 1).Seconds, 164);   // 163.84
  EXPECT_EQ(TimeZN::Compose(1994, 5, 6, 0, 0, 0, 4).Seconds, 655);   // 655.36
  EXPECT_EQ(TimeZN::Compose(1994, 5, 6, 0, 0, 1, 0).Seconds, 16384);
  // The largest value of a day is 1,415,577,436 units, which still fits in 32 signed bits.
  EXPECT_EQ(TimeZN::Compose(1994, 5, 6, 23, 59, 59, 99).Seconds, 86399 * 16384 + 16220);
}

TEST(TimeZN_Ordering, ByDayThenSeconds) {
  using TimeZN::Value;
  // The earlier moment has the larger Seconds here, so the comparison holds only if Day is looked
  // at first.
  EXPECT_LT(Value("1994/05/06 23:59:59.99"), Value("1994/05/07 00:00:00.00"));
  EXPECT_LT(Value("1999/12/31 23:59:59.99"), Value("2000/01/01 00:00:00.00"));
  EXPECT_LT(Value("1994/05/06 13:07:09.00"), Value("1994/05/06 13:07:09.01"));
  EXPECT_LT(Value("1980/01/01 00:00:00.00"), Value("2003/01/02 00:00:00.00"));
  EXPECT_FALSE(Value("1994/05/07 00:00:00.00") <= Value("1994/05/06 23:59:59.99"));
  EXPECT_LE(Value("1994/05/06 13:07:09.45"), Value("1994/05/06 13:07:09.45"));
  EXPECT_EQ(Value("1994/05/06 13:07:09.45"), TimeZN::Compose(1994, 5, 6, 13, 7, 9, 45));
  // One hundredth is about 164 units, so neighbouring hundredths never share a value: .45 is 7373
  // and .46 is 7537.
  EXPECT_NE(Value("1994/05/06 13:07:09.45"), Value("1994/05/06 13:07:09.46"));
}

TEST(TimeZN_Clock, HundredthsBecomeTruncatedUnits) {
  Clock::Reading_Type Reading;
  Reading.Year = 1994;
  Reading.Month = 5;
  Reading.Day = 6;
  Reading.Hour = 13;
  Reading.Minute = 7;
  Reading.Second = 9;
  struct Case {
    int Hundredths;
    std::int32_t Units;
    const char* Image;
  };
  // A clock reading of 1 hundredth gives 163 units, where Compose gives 164. 163 units are 0.995
  // hundredths, so the image shows .00 instead of .01.
  const Case Cases[] = {
      {0, 0, "1994/05/06 13:07:09.00"},  {1, 163, "1994/05/06 13:07:09.00"},
      {50, 8192, "1994/05/06 13:07:09.50"}, {99, 16220, "1994/05/06 13:07:09.98"},
  };
  const std::int32_t Base = (13 * 3600 + 7 * 60 + 9) * 16384;
  for (const Case& C : Cases) {
    Reading.Hundredths = C.Hundredths;
    TimeZN::Date_Time_Type T = TimeZN::Reading_Value(Reading);
    EXPECT_EQ(T.Seconds, Base + C.Units) << C.Hundredths;
    // The time of day must leave the day number alone, so it equals that of midnight on the same
    // date.
    EXPECT_EQ(T.Day, TimeZN::Compose(1994, 5, 6, 0, 0, 0, 0).Day);
    EXPECT_EQ(TimeZN::Image(T), C.Image);
  }
}

TEST(TimeZN_Clock, NowImagesAsAFullTimeText) {
  // The real clock gives no fixed value to compare with, so only the form of the text and its
  // acceptance by Value are checked.
  std::string Text = TimeZN::Image(TimeZN::Clock_Now());
  EXPECT_EQ(TimeZN::Format_Of(Text), Time_Format_Type::YYYY_MM_DD_HH_MM_SS_CC) << Text;
  EXPECT_NO_THROW(TimeZN::Value(Text)) << Text;
}

}  // namespace
