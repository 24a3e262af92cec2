#include "door/Scan_Lines.h"

#include <cstdint>

#include "bbsdata/Eval_Record.h"
#include "lib/StriZN.h"
#include "platform/Failures.h"
#include "platform/Numbers.h"

namespace Vantorix {

namespace {

const std::string Bracket_Opener = " [";
constexpr char Bracket_Closer = ']';
const std::string File_Line_Prefix = "      * File [";
constexpr char Time_Separator = ':';

// Columns First..Last of Line, blanks beyond its end.
std::string Columns(const std::string& Line, int First, int Last) {
  std::string Result(static_cast<std::size_t>(Last - First + 1), ' ');
  for (int C = First; C <= Last; ++C) Result[static_cast<std::size_t>(C - First)] = Column(Line, C);
  return Result;
}

bool Field_Passes(const std::string& Text, int First, int Lo, int Hi) {
  return StriZN::Is_Integer(Text.substr(static_cast<std::size_t>(First - 1), 2), Lo, Hi);
}

// The log writes month/day/year. The calendar prefers year first, which would
// date 01/02/03 in 2001 and drop the events of the 1st to the 12th of a month
// as old; so a date whose fields can be month/day/year is handed over already
// in year/month/day order, and only other dates are left to the calendar.
std::string Calendar_Date(const std::string& Date) {
  if (Field_Passes(Date, 1, 1, 12) && Field_Passes(Date, 4, 1, 31) && Field_Passes(Date, 7, 0, 99))
    return Date.substr(6, 2) + "/" + Date.substr(0, 2) + "/" + Date.substr(3, 2);
  return Date;
}

std::string Without_Trailing_Blanks(std::string Text) {
  while (!Text.empty() && Text.back() == ' ') Text.pop_back();
  return Text;
}

}  // namespace

bool Is_Header_Line(const std::string& Head) { return Column(Head, 3) == Time_Separator; }

bool Is_File_Line(const std::string& Head) { return Head.compare(0, File_Line_Prefix.size(), File_Line_Prefix) == 0; }

std::string Trimmed_Form(Files::Reader_Type& Log, const Files::Line_Type& Line) {
  if (Line.Trimmed <= Line.Head.size()) return Line.Head.substr(0, Line.Trimmed);
  std::string Form = Line.Head.substr(0, 64);  // more than a header's reading needs of its start
  Files::Read_Part(Log, Line, Line.Trimmed - 8, Line.Trimmed, [&Form](std::string_view Part) { Form += Part; });
  return Form;
}

bool Header_Time(const std::string& Trimmed, TimeZN::Date_Time_Type& Event_Time, std::string& Stamp) {
  if (Trimmed.size() < 8) return false;
  const std::string Date = Calendar_Date(Trimmed.substr(Trimmed.size() - 8));
  if (TimeZN::Format_Of(Date) == TimeZN::Time_Format_Type::UNKNOWN) return false;
  Stamp = TimeZN::Standardize(Date + " " + Trimmed.substr(0, 5) + ":00.00");
  Stamp.replace(0, 2, "19");
  std::int64_t Year = 0;
  if (Numbers::Integer_Value(Stamp.substr(2, 2), Year) && Year < 80) Stamp.replace(0, 2, "20");
  try {
    Event_Time = TimeZN::Value(Stamp);
  } catch (const Range_Error_Type&) {
    return false;  // columns 1-5 are no time of day
  } catch (const Time_Error_Type&) {
    return false;  // a day its month does not have
  }
  return true;
}

bool Header_User(const std::string& Line, std::string& User) {
  const std::string Name_Columns = Columns(Line, 7, 31);
  const int Opener = StriZN::Locate(Bracket_Opener, Name_Columns, 1);
  if (Opener > Name_Width - 1) return false;  // no " [" beginning in columns 7-30
  User = Name_Columns.substr(0, static_cast<std::size_t>(Opener - 1));
  User.resize(Name_Width, ' ');
  return true;
}

std::string File_Line_Name(const std::string& Line, char& Event) {
  const std::string Name_Columns = Columns(Line, 15, 26);
  int Closer = StriZN::Locate(Bracket_Closer, Name_Columns, 1);
  if (Closer == 0) Closer = 13;
  Event = Column(Line, Closer + 16);  // after the "]" (column Closer + 14) and a blank
  // A short line leaves blanks in the name columns; a DOS name never ends in one.
  return Without_Trailing_Blanks(Name_Columns.substr(0, static_cast<std::size_t>(Closer - 1)));
}

std::string Read_Log_Time(Files::Reader_Type& File) {
  Files::Line_Type First_Line;
  const bool Read = Files::Next_Line(File, First_Line);
  Files::Close(File);
  if (!Read || First_Line.Trimmed != 22) return "";
  try {
    TimeZN::Value(First_Line.Head.substr(0, 22));
    return First_Line.Head.substr(0, 22);
  } catch (const Range_Error_Type&) {
  } catch (const Time_Error_Type&) {
  }
  return "";
}

}  // namespace Vantorix
