#include "door/Scan.h"

#include <cstdint>

#include "door/Driver.h"
#include "door/Records.h"
#include "lib/Failures.h"
#include "lib/StatZN.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Files.h"
#include "platform/Locks.h"
#include "platform/Numbers.h"
#include "platform/Scan_Journal.h"
#include "platform/Work_Files.h"

namespace Vantorix {

namespace {

const std::string Blank_Name(Name_Width, ' ');

// Lines of Activity.Log that a killed scan before this one had recorded.
long Lines_Recorded_Before = 0;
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

// Sets the current user from an accepted header line, blanks otherwise.
void Read_Header(const std::string& Line, std::string& Current_User) {
  TimeZN::Date_Time_Type Event_Time;
  bool Time_Was_Read = false;
  Time_Read(StriZN::Trim_Right(Line), Event_Time, Time_Was_Read);
  Current_User = Blank_Name;
  if (!Time_Was_Read) return;
  if (Event_Time < Last_Scan_Time) {
    TextZND::Put_Line("previously scanned");
    return;
  }
  const std::string Name_Columns = Columns(Line, 7, 31);
  const int Opener = StriZN::Locate(Bracket_Opener, Name_Columns, 1);
  if (Opener > Name_Width - 1) return;  // no " [" beginning in columns 7-30
  Current_User = Name_Columns.substr(0, static_cast<std::size_t>(Opener - 1));
  Current_User.resize(Name_Width, ' ');
  TextZND::Put_Line(Current_User);
}

void Record_Event(const std::string& Line, const std::string& Current_User) {
  const std::string Name_Columns = Columns(Line, 15, 26);
  int Closer = StriZN::Locate(Bracket_Closer, Name_Columns, 1);
  if (Closer == 0) Closer = 13;
  // A short line leaves blanks in the name columns; a DOS name never ends in one.
  const std::string File_Name =
      Without_Trailing_Blanks(Name_Columns.substr(0, static_cast<std::size_t>(Closer - 1)));
  if (!Is_Plain_Name(File_Name)) {
    // A record must never be named outside FileUser\.
    TextZND::Put_Line(File_Name + ":  not a valid file name; not recorded.");
    return;
  }
  const char Event = Column(Line, Closer + 16);
  std::string Entry = Current_User;
  Entry += Event == 'U' ? 'U' : ' ';
  Entry += Event == 'd' ? 'D' : ' ';
  Entry += ' ';  // the vote: every recorded event asks for a new one
  Update_FileUser(File_Name, Entry);
}

}  // namespace

void Time_Read(const std::string& Header_Line, TimeZN::Date_Time_Type& Event_Time,
               bool& Time_Was_Read) {
  Time_Was_Read = false;
  try {
    if (Header_Line.size() < 8) return;
    const std::string Date = Calendar_Date(Header_Line.substr(Header_Line.size() - 8));
    if (TimeZN::Format_Of(Date) == TimeZN::Time_Format_Type::UNKNOWN) return;
    TimeZN::Time_Text_Type Stamp =
        TimeZN::Standardize(Date + " " + Header_Line.substr(0, 5) + ":00.00");
    Stamp.replace(0, 2, "19");
    std::int64_t Year = 0;
    if (Numbers::Integer_Value(Stamp.substr(2, 2), Year) && Year < 80) Stamp.replace(0, 2, "20");
    try {
      Event_Time = TimeZN::Value(Stamp);
    } catch (const Range_Error_Type&) {
      return;  // columns 1-5 are no time of day
    } catch (const Time_Error_Type&) {
      return;  // a day its month does not have
    }
    TextZND::Put(Stamp.substr(0, 16) + " ");
    Time_Was_Read = true;
  } catch (...) {
    StatZN::Report_Exception("Vantorix.Time_Read", "Unknown");
    throw;
  }
}

void Update_Log() {
  Files::Text_File_Type File;
  bool Missing = false;
  try {
    Files::Open(File, Log_Name);
  } catch (const Name_Error_Type&) {
    Missing = true;
  }
  if (!Missing) {
    TextZND::Put_Line("Reading " + Log_Name + "...");
    std::string First_Line;
    try {
      if (!Files::End_Of_File(File)) First_Line = Files::Get_Line(File);
    } catch (...) {
      Files::Close(File);
      throw;
    }
    Files::Close(File);
    First_Line = StriZN::Trim_Right(First_Line);
    if (First_Line.size() == 22) {
      try {
        Last_Scan_Time = TimeZN::Value(First_Line);
      } catch (const Range_Error_Type&) {
      } catch (const Time_Error_Type&) {
      }
    }
  }
  // A scan killed before its end: this one goes on where it stopped, from the
  // time of the scan before it.
  Lines_Recorded_Before = 0;
  const Scan_Journal::Left_Type Left = Scan_Journal::Left_Behind();
  if (Left.Found) {
    try {
      Last_Scan_Time = TimeZN::Value(Left.Previous_Time);
      Lines_Recorded_Before = Left.Lines_Done;
    } catch (const Range_Error_Type&) {
    } catch (const Time_Error_Type&) {
    }
  }
  Scan_Journal::Begin(TimeZN::Image(Last_Scan_Time), Lines_Recorded_Before);
  TextZND::Put_Line((Missing ? "Creating " : "Updating ") + Log_Name + "...");
  // Replaced whole: a torn Vantorix.Log would make the next scan take the
  // entire log as new and clear every vote it has recorded since.
  Work_Files::Replace_Text(Log_Name, TimeZN::Image(TimeZN::Clock_Now()) + "\r\n", true);
}

void Update_Activity() {
  std::string Current_User = Blank_Name;
  Files::Text_File_Type Log;
  bool Logged = false;
  Locks::Lock_Type Creations;
  try {
    Files::Open(Log, Activity_Log_Name);
    Update_Log();
    Logged = true;
    // Records this run creates need no look at the whole directory each.
    Locks::Lock_Creations(Creations, FileUser_Dir);
    long Line_Number = 0;
    while (!Files::End_Of_File(Log)) {
      const std::string Line = Files::Get_Line(Log);
      ++Line_Number;
      if (Column(Line, 3) == Time_Separator) {
        Read_Header(Line, Current_User);
      } else if (Current_User != Blank_Name &&
                 Line.compare(0, File_Line_Prefix.size(), File_Line_Prefix) == 0 &&
                 Line_Number > Lines_Recorded_Before) {
        Record_Event(Line, Current_User);
        Scan_Journal::Mark(Line_Number);
      }
    }
    Files::Close(Log);
  } catch (const Name_Error_Type&) {
    Files::Close(Log);
    TextZND::Put_Line(Activity_Log_Name + " is not in the working directory.");
  } catch (...) {
    Files::Close(Log);
    // A failure ends the scan for good: what it did not record counts as
    // previously scanned next time.
    if (Logged) Scan_Journal::End();
    StatZN::Report_Exception("Vantorix.Update_Activity", "Unknown");
    throw;
  }
  Locks::Release(Creations);
  // The records were replaced without a sync each: one sync for all of them.
  Work_Files::Sync_Pending();
  if (Logged) Scan_Journal::End();
}

}  // namespace Vantorix
