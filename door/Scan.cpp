#include "door/Scan.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <unordered_map>

#include "door/Driver.h"
#include "door/Records.h"
#include "door/Scan_Journal.h"
#include "lib/StatZN.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Files.h"
#include "platform/Locks.h"
#include "platform/Numbers.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace {

const std::string Blank_Name(Name_Width, ' ');
const std::string Bracket_Opener = " [";
constexpr char Bracket_Closer = ']';
const std::string File_Line_Prefix = "      * File [";
constexpr char Time_Separator = ':';

// A batch: the events of a stretch of the log, each record rewritten once for
// all of its events in it. Bounded so that its console lines stay few and
// the old records it may keep open for long lines stay within the
// descriptors a process has.
constexpr std::size_t Batch_Events = 8192;
constexpr std::size_t Batch_Records = 512;

// Lines of Activity.Log that a scan before this one had recorded, and how far
// every event is recorded now.
long Lines_Recorded_Before = 0;
Scan_Journal::Left_Type Recorded;

std::string Seconds_Since(std::chrono::steady_clock::time_point Start) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.2f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  return Text;
}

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

// The line without its trailing blanks, TABs and NULs, as far as a header's
// reading needs it: a long line gives its first columns and its last eight.
std::string Trimmed_Form(Files::Text_File_Type& Log, const Files::Line_Type& Line) {
  if (Line.Trimmed <= Line.Head.size()) return Line.Head.substr(0, Line.Trimmed);
  std::string Form = Line.Head.substr(0, 64);
  Files::Read_Part(Log, Line, Line.Trimmed - 8, Line.Trimmed,
                   [&Form](std::string_view Part) { Form += Part; });
  return Form;
}

// Sets the current user from an accepted header line, blanks otherwise.
void Read_Header(const std::string& Line, const std::string& Trimmed, std::string& Current_User) {
  TimeZN::Date_Time_Type Event_Time;
  bool Time_Was_Read = false;
  Time_Read(Trimmed, Event_Time, Time_Was_Read);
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
  TextZND::Put_Line(Console::Printable(Current_User));
}

// One scanned event, and where the console shows it.
struct Event_Type {
  std::string File_Name;
  Merge_Event_Type Merge;
  long Line_Number = 0;
  std::uint64_t Offset = 0;  // where its line begins in the log
  std::size_t Shown_At = 0;  // position in the batch's console text
};

struct Batch_Type {
  std::string Console;  // the lines of the stretch, events' own lines left out
  std::vector<Event_Type> Events;
  std::unordered_map<std::string, std::vector<std::size_t>> Records;  // upper-cased name -> events
  std::vector<std::string> Record_Order;
  long Last_Line = 0;
  std::uint64_t Last_End = 0;
  std::exception_ptr Failure;  // reading the log failed after the stretch
  std::size_t Failed_At = SIZE_MAX;  // the first event of the record that could not be written
  std::size_t Records_Written = 0;

  bool Full() const { return Events.size() >= Batch_Events || Records.size() >= Batch_Records; }
};

void Add_Event(Batch_Type& Batch, const std::string& Line, const std::string& Current_User, long Line_Number,
               std::uint64_t Offset) {
  const std::string Name_Columns = Columns(Line, 15, 26);
  int Closer = StriZN::Locate(Bracket_Closer, Name_Columns, 1);
  if (Closer == 0) Closer = 13;
  // A short line leaves blanks in the name columns; a DOS name never ends in one.
  const std::string File_Name =
      Without_Trailing_Blanks(Name_Columns.substr(0, static_cast<std::size_t>(Closer - 1)));
  if (!Is_Plain_Name(File_Name)) {
    // A record must never be named outside FileUser\.
    TextZND::Put_Line(Console::Printable(File_Name) + ":  not a valid file name; not recorded.");
    return;
  }
  const char Event = Column(Line, Closer + 16);
  std::string Entry = Current_User;
  Entry += Event == 'U' ? 'U' : ' ';
  Entry += Event == 'd' ? 'D' : ' ';
  Entry += ' ';  // the vote: every recorded event asks for a new one
  const std::string Key = StriZN::Upper_Case(File_Name);
  auto& Of_Record = Batch.Records[Key];
  if (Of_Record.empty()) Batch.Record_Order.push_back(Key);
  Of_Record.push_back(Batch.Events.size());
  Batch.Events.push_back({File_Name, {Entry, {}}, Line_Number, Offset, Batch.Console.size()});
}

// Reads the next stretch of the log into Batch; false when nothing was left.
bool Read_Batch(Files::Text_File_Type& Log, Batch_Type& Batch, std::string& Current_User, long& Line_Number) {
  Batch = Batch_Type{};
  Console::Divert(&Batch.Console);
  bool Any = false;
  try {
    Files::Line_Type Line;
    while (!Batch.Full() && Files::Next_Line(Log, Line)) {
      Any = true;
      ++Line_Number;
      Batch.Last_Line = Line_Number;
      Batch.Last_End = Line.End;
      if (Column(Line.Head, 3) == Time_Separator) {
        Read_Header(Line.Head, Trimmed_Form(Log, Line), Current_User);
      } else if (Current_User != Blank_Name &&
                 Line.Head.compare(0, File_Line_Prefix.size(), File_Line_Prefix) == 0 &&
                 Line_Number > Lines_Recorded_Before) {
        Add_Event(Batch, Line.Head, Current_User, Line_Number, Line.Offset);
      }
    }
  } catch (...) {
    // What was read before is still recorded.
    Batch.Failure = std::current_exception();
    Any = true;
  }
  Console::Divert(nullptr);
  return Any;
}

// How far the batch's console lines have been shown.
struct Shown_So_Far_Type {
  std::size_t Text = 0;
  std::size_t Events = 0;
};

// Shows the batch's lines up to its event Last (exclusive).
void Show_Until(const Batch_Type& Batch, Shown_So_Far_Type& Shown, std::size_t Last) {
  for (; Shown.Events < Last; ++Shown.Events) {
    const Event_Type& Event = Batch.Events[Shown.Events];
    TextZND::Put(Batch.Console.substr(Shown.Text, Event.Shown_At - Shown.Text));
    Shown.Text = Event.Shown_At;
    TextZND::Put(Console::Printable(Event.File_Name) + ":  ");
    for (const Shown_Line_Type& Line : Event.Merge.Shown) Show(Line);
  }
}

// The hash of the log's bytes up to End, going on from where it was.
void Hash_Up_To(Files::Text_File_Type& Log, Scan_Journal::Left_Type& Done, std::uint64_t End) {
  Files::Read_Range(Log, Done.Bytes_Done, End, [&Done](std::string_view Part) {
    Done.Hash = Scan_Journal::Hash_More(Done.Hash, Part.data(), Part.size());
  });
  Done.Bytes_Done = End;
}

// The journal counts the log's lines up to Last_Line, which end at End.
void Journal_Up_To(Files::Text_File_Type& Log, long Last_Line, std::uint64_t End) {
  if (Last_Line <= Recorded.Lines_Done) return;
  // The records first: a journal on the disk never counts more than they hold.
  Files::Sync_Pending();
  Hash_Up_To(Log, Recorded, End);
  Recorded.Lines_Done = Last_Line;
  Scan_Journal::Mark(Recorded);
}

// Writes the batch's records, each once, and shows its lines. A record that
// cannot be written ends the scan after the lines of the events before its
// first one, that event's file name and what it showed.
void Record_Batch(Batch_Type& Batch) {
  Shown_So_Far_Type Shown;
  for (const std::string& Key : Batch.Record_Order) {
    const std::vector<std::size_t>& Numbers = Batch.Records[Key];
    std::vector<Merge_Event_Type*> Merges;
    for (std::size_t Number : Numbers) Merges.push_back(&Batch.Events[Number].Merge);
    try {
      Merge_Entries(Batch.Events[Numbers.front()].File_Name, Merges);
      ++Batch.Records_Written;
    } catch (...) {
      Batch.Failed_At = Numbers.front();
      Show_Until(Batch, Shown, Numbers.front() + 1);
      StatZN::Report_Exception("Vantorix.Update_FileUser", "Unknown");
      throw;
    }
  }
  Show_Until(Batch, Shown, Batch.Events.size());
  TextZND::Put(Batch.Console.substr(Shown.Text));
  Console::Flush();
}

// Activity.Log still starts with the bytes that the journal's scan recorded.
bool Same_Log(const Scan_Journal::Left_Type& Left) {
  try {
    Files::Text_File_Type Log;
    Files::Open(Log, Activity_Log_Name);
    if (Left.Bytes_Done > Log.Size_At_Open) return false;
    Scan_Journal::Left_Type Done;
    Hash_Up_To(Log, Done, Left.Bytes_Done);
    return Done.Hash == Left.Hash;
  } catch (const Failure_Type&) {
    return false;
  }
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
    Files::Line_Type First_Line;
    const bool Read = Files::Next_Line(File, First_Line);
    Files::Close(File);
    if (Read && First_Line.Trimmed == 22) {
      try {
        Last_Scan_Time = TimeZN::Value(First_Line.Head.substr(0, 22));
      } catch (const Range_Error_Type&) {
      } catch (const Time_Error_Type&) {
      }
    }
  }
  // A scan ended early: this one goes on where it stopped, from the time of
  // the scan before it, when the log is the one it read.
  Lines_Recorded_Before = 0;
  Recorded = Scan_Journal::Left_Type{};
  const Scan_Journal::Left_Type Left = Scan_Journal::Left_Behind();
  if (Left.Found) {
    try {
      Last_Scan_Time = TimeZN::Value(Left.Previous_Time);
      if (Same_Log(Left)) {
        Recorded = Left;
        Lines_Recorded_Before = Left.Lines_Done;
      }
    } catch (const Range_Error_Type&) {
    } catch (const Time_Error_Type&) {
    }
  }
  Scan_Journal::Begin(TimeZN::Image(Last_Scan_Time), Recorded);
  TextZND::Put_Line((Missing ? "Creating " : "Updating ") + Log_Name + "...");
  // Replaced whole: a torn Vantorix.Log would make the next scan take the
  // entire log as new and clear every vote it has recorded since.
  Files::Replace_Text(Log_Name, TimeZN::Image(TimeZN::Clock_Now()) + "\r\n", Files::Durability_Type::AT_CLOSE);
}

bool Update_Activity() {
  std::string Current_User = Blank_Name;
  Files::Text_File_Type Log;
  bool Log_Opened = false;
  Locks::Lock_Type Creations;
  Batch_Type Batch;
  long Events = 0;
  std::size_t Rewrites = 0;
  const auto Started = std::chrono::steady_clock::now();
  const auto Note_Outcome = [&](const std::string& Outcome) {
    Sysop_Log::Note("scan: " + std::to_string(Events) + " events recorded with " + std::to_string(Rewrites) +
                    " record rewrites in " + Seconds_Since(Started) + " s; " + Outcome);
  };
  // A scan that ends early leaves its journal at the first event it did not
  // record, so that the next run goes on from there (the events of this
  // batch after it that were written are merged again, to the same effect).
  const auto End_Early = [&](const std::string& How) {
    if (Batch.Failed_At < Batch.Events.size()) {
      const Event_Type& First = Batch.Events[Batch.Failed_At];
      Events += static_cast<long>(Batch.Failed_At);
      Rewrites += Batch.Records_Written;
      Journal_Up_To(Log, First.Line_Number - 1, First.Offset);
    }
    Files::Close(Log);
    Files::Drop_Traded();
    Files::Sync_Pending();
    Note_Outcome("ended early (" + How + "); the next run goes on from the first event not recorded");
  };
  try {
    Files::Open(Log, Activity_Log_Name);
    Log_Opened = true;
    Update_Log();
    // Records this run creates need no look at the whole directory each.
    Locks::Lock_Creations(Creations, FileUser_Dir);
    long Line_Number = 0;
    while (Read_Batch(Log, Batch, Current_User, Line_Number)) {
      Record_Batch(Batch);
      Events += static_cast<long>(Batch.Events.size());
      Rewrites += Batch.Records_Written;
      Journal_Up_To(Log, Batch.Last_Line, Batch.Last_End);
      if (Batch.Failure) std::rethrow_exception(Batch.Failure);
    }
  } catch (const Name_Error_Type& Failure) {
    TextZND::Put_Line(Activity_Log_Name + " is not in the working directory.");
    if (!Log_Opened && Failure.Error == DOS_Error_Type::FILE_NOT_FOUND) {
      Sysop_Log::Note("scan: no " + Activity_Log_Name + "; nothing to scan");
      return true;
    }
    Sysop_Log::Failed("scan", Failure);
    End_Early("a file or directory is missing");
    return false;
  } catch (...) {
    Sysop_Log::Failed("scan");
    End_Early("a failure");
    StatZN::Report_Exception("Vantorix.Update_Activity", "Unknown");
    throw;
  }
  Files::Close(Log);
  Locks::Release(Creations);
  Files::Drop_Traded();
  // The records were replaced without a sync each: one sync for all of them.
  Files::Sync_Pending();
  Scan_Journal::End();
  Note_Outcome("completed");
  return true;
}

}  // namespace Vantorix
