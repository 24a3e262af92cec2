#include "door/Scan.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <unordered_map>
#include <unordered_set>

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
std::string Trimmed_Form(Files::Reader_Type& Log, const Files::Line_Type& Line) {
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
  long Headers = 0;  // lines of the header form, accepted or not

  bool Full() const { return Events.size() >= Batch_Events || Records.size() >= Batch_Records; }
};

// The night as this scan goes through it: what the journal says is recorded.
struct Night_Type {
  Scan_Journal::Journal_Type Journal;
  Scan_Journal::Point_Type Done;    // the events of these lines are in their records
  Scan_Journal::Point_Type Marked;  // the last point the journal names (a batch's end)
  // A batch that the scan this one goes on with had begun: which of its
  // records hold their events of it.
  Scan_Journal::Point_Type Carried_Batch;
  std::unordered_set<std::string> Carried;
  bool Carried_Over = false;  // a journal of this night was taken over
  std::string Left_Token;     // the work files of the scan that left a journal
  bool Unsettled = false;     // a rename in doubt that the journal could not settle
  long Events = 0;
  std::size_t Rewrites = 0;
  long Headers = 0;
};

// The board asked the run to end (SIGTERM, SIGHUP).
struct Stopped_Type {};

void Add_Event(Batch_Type& Batch, const Night_Type& Night, const std::string& Line, const std::string& Current_User,
               long Line_Number, std::uint64_t Offset) {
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
  // In its record already, by the scan that this one goes on with.
  if (Line_Number <= Night.Carried_Batch.Lines && Night.Carried.count(Key)) return;
  auto& Of_Record = Batch.Records[Key];
  if (Of_Record.empty()) Batch.Record_Order.push_back(Key);
  Of_Record.push_back(Batch.Events.size());
  Batch.Events.push_back({File_Name, {Entry, {}}, Line_Number, Offset, Batch.Console.size()});
}

// Reads the next stretch of the log into Batch; false when nothing was left.
// The batch that a scan ended early had begun is read again as it was, so
// that what its journal says of its records holds for it.
bool Read_Batch(Files::Reader_Type& Log, Batch_Type& Batch, const Night_Type& Night, std::string& Current_User,
                long& Line_Number) {
  Batch = Batch_Type{};
  Console::Divert(&Batch.Console);
  bool Any = false;
  const bool Repeated = Line_Number < Night.Carried_Batch.Lines;
  const auto More = [&] { return Repeated ? Line_Number < Night.Carried_Batch.Lines : !Batch.Full(); };
  try {
    Files::Line_Type Line;
    while (More() && Files::Next_Line(Log, Line)) {
      Any = true;
      ++Line_Number;
      Batch.Last_Line = Line_Number;
      Batch.Last_End = Line.End;
      if (Column(Line.Head, 3) == Time_Separator) {
        ++Batch.Headers;
        Read_Header(Line.Head, Trimmed_Form(Log, Line), Current_User);
      } else if (Current_User != Blank_Name &&
                 Line.Head.compare(0, File_Line_Prefix.size(), File_Line_Prefix) == 0 &&
                 Line_Number > Night.Done.Lines) {
        Add_Event(Batch, Night, Line.Head, Current_User, Line_Number, Line.Offset);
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

// The hash of the log's bytes up to End, going on from where Point is.
void Hash_Up_To(Files::Reader_Type& Log, Scan_Journal::Point_Type& Point, std::uint64_t End) {
  Files::Read_Range(Log, Point.Bytes, End, [&Point](std::string_view Part) {
    Point.Hash = Scan_Journal::Hash_More(Point.Hash, Part.data(), Part.size());
  });
  Point.Bytes = End;
}

// Notes that the rename noted last did not take place; false when even that
// cannot be written (its work file then stays, which says the same).
bool Mark_Not_Written(Night_Type& Night) {
  try {
    Scan_Journal::Mark_Not_Written(Night.Journal);
    return true;
  } catch (const Failure_Type&) {
    return false;
  }
}

// The journal says that the batch is being written, once the batch before it
// is durable: on the disk it never counts more than the records hold.
void Begin_Batch(Files::Reader_Type& Log, Night_Type& Night, const Batch_Type& Batch) {
  if (Batch.Last_Line <= Night.Marked.Lines) return;  // the batch the journal goes on with
  Files::Sync_Pending();
  Hash_Up_To(Log, Night.Marked, Batch.Last_End);
  Night.Marked.Lines = Batch.Last_Line;
  Scan_Journal::Mark_Batch(Night.Journal, Night.Marked);
}

// Writes the batch's records, each once, and shows its lines. Before each
// rename the journal notes the record, so that after a kill the next run
// merges no event twice. A record that cannot be written ends the scan after
// the lines of the events before its first one, that event's file name and
// what it showed.
void Record_Batch(Files::Reader_Type& Log, Night_Type& Night, Batch_Type& Batch) {
  if (!Batch.Events.empty()) Begin_Batch(Log, Night, Batch);
  Shown_So_Far_Type Shown;
  for (const std::string& Key : Batch.Record_Order) {
    const std::vector<std::size_t>& Numbers = Batch.Records[Key];
    std::vector<Merge_Event_Type*> Merges;
    for (std::size_t Number : Numbers) Merges.push_back(&Batch.Events[Number].Merge);
    bool Noted = false;
    const auto Note = [&](const Files::Work_File_Type& Work) {
      Scan_Journal::Mark_Writing(Night.Journal, Work, Key);
      Noted = true;
    };
    try {
      // A board ending the run (SIGTERM) waits for no more records.
      if (Console::Caller_Gone()) throw Stopped_Type{};
      Merge_Entries(Batch.Events[Numbers.front()].File_Name, Merges, Night.Journal.Job, Note);
      ++Batch.Records_Written;
    } catch (const Stopped_Type&) {
      Batch.Failed_At = Numbers.front();
      Show_Until(Batch, Shown, Numbers.front());
      throw;
    } catch (...) {
      if (Noted) Night.Unsettled = !Mark_Not_Written(Night);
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

// Activity.Log still starts with the bytes up to Point that the journal's
// scan read.
bool Same_Log(const Scan_Journal::Point_Type& Point) {
  try {
    Files::Reader_Type Log;
    Files::Open(Log, Activity_Log_Name);
    if (Point.Bytes > Log.Size_At_Open) return false;
    Scan_Journal::Point_Type Read;
    Hash_Up_To(Log, Read, Point.Bytes);
    return Read.Hash == Point.Hash;
  } catch (const Failure_Type&) {
    return false;
  }
}

// Removes the work files of the scan of Token from FileUser\ (none where
// there is no FileUser\).
void Remove_Work_Files(const std::string& Token) {
  try {
    Files::Remove_Job_Files(FileUser_Dir, "Scan-" + Token);
  } catch (const Name_Error_Type&) {
  }
}

// Takes over what the journal of a scan that ended early says, when it is of
// this night and of this log. Time is the previous scan's time it gives.
void Go_On_With(Night_Type& Night, Scan_Journal::Left_Type& Left, TimeZN::Date_Time_Type& Time) {
  try {
    Time = TimeZN::Value(Left.Previous_Time);
  } catch (const Range_Error_Type&) {
    Left.State = Scan_Journal::Left_Type::State_Type::DAMAGED;
  } catch (const Time_Error_Type&) {
    Left.State = Scan_Journal::Left_Type::State_Type::DAMAGED;
  }
  if (Left.State == Scan_Journal::Left_Type::State_Type::DAMAGED) {
    Sysop_Log::Note("scan: the journal's time " + Left.Previous_Time + " is no time; set aside");
    return;
  }
  Scan_Journal::Settle(Left, FileUser_Dir);
  if (!Same_Log(Left.In_Batch ? Left.Batch : Left.Done)) {
    Sysop_Log::Note("scan: " + Activity_Log_Name + " is not the log the journal counted (rotated or rewritten); "
                    "it is scanned from " + Left.Previous_Time + " as a whole");
    return;
  }
  Night.Done = Left.Done;
  Night.Marked = Left.In_Batch ? Left.Batch : Left.Done;
  if (Left.In_Batch) {
    Night.Carried_Batch = Left.Batch;
    Night.Carried = Left.Recorded;
  }
  Night.Carried_Over = true;
}

// Reads Last_Scan_Time from Vantorix.Log (a missing, empty or unreadable time
// leaves it alone), takes over a journal of this night, begins this scan's
// journal and stores the clock's time in Vantorix.Log for the next scan.
void Update_Log(Night_Type& Night) {
  Files::Reader_Type File;
  bool Missing = false;
  try {
    Files::Open(File, Log_Name);
  } catch (const Name_Error_Type&) {
    Missing = true;
  }
  std::string Log_Time;  // what Vantorix.Log holds, if it is one whole time
  if (!Missing) {
    TextZND::Put_Line("Reading " + Log_Name + "...");
    Files::Line_Type First_Line;
    const bool Read = Files::Next_Line(File, First_Line);
    Files::Close(File);
    if (Read && First_Line.Trimmed == 22) {
      try {
        Last_Scan_Time = TimeZN::Value(First_Line.Head.substr(0, 22));
        Log_Time = First_Line.Head.substr(0, 22);
      } catch (const Range_Error_Type&) {
      } catch (const Time_Error_Type&) {
      }
    }
  }
  // A scan of this night ended early: this one goes on exactly where it
  // stopped, from the time of the scan before it.
  Scan_Journal::Left_Type Left = Scan_Journal::Left_Behind(Log_Time);
  if (Left.State == Scan_Journal::Left_Type::State_Type::FOUND) Go_On_With(Night, Left, Last_Scan_Time);
  Night.Left_Token = Left.Token;
  const std::string New_Time = TimeZN::Image(TimeZN::Clock_Now());
  Scan_Journal::Begin(Night.Journal, TimeZN::Image(Last_Scan_Time), Scan_Journal::Before_Field(Log_Time), New_Time,
                      Night.Done, Night.Carried_Over ? &Left : nullptr);
  TextZND::Put_Line((Missing ? "Creating " : "Updating ") + Log_Name + "...");
  // Replaced whole: a torn Vantorix.Log would make the next scan take the
  // entire log as new and clear every vote it has recorded since.
  Files::Replace_Text(Log_Name, New_Time + "\r\n", Files::Durability_Type::AT_CLOSE);
  // What the journal left behind needed of its work files is settled.
  if (!Night.Left_Token.empty()) Remove_Work_Files(Night.Left_Token);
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

bool Update_Activity() {
  std::string Current_User = Blank_Name;
  Files::Reader_Type Log;
  bool Log_Opened = false;
  Locks::Lock_Type Creations;
  Night_Type Night;
  Batch_Type Batch;
  long Line_Number = 0;
  const auto Started = std::chrono::steady_clock::now();
  const auto Note_Outcome = [&](const std::string& Outcome) {
    Sysop_Log::Note("scan: " + std::to_string(Night.Events) + " events recorded with " +
                    std::to_string(Night.Rewrites) + " record rewrites in " + Seconds_Since(Started) + " s; " +
                    Outcome);
  };
  // A scan that ends early leaves its journal, which says which records hold
  // their events, so that the next run goes on from exactly there.
  const auto End_Early = [&](const std::string& How) {
    for (std::size_t Written = 0; Written < Batch.Records_Written; ++Written)
      Night.Events += static_cast<long>(Batch.Records[Batch.Record_Order[Written]].size());
    Night.Rewrites += Batch.Records_Written;
    Files::Close(Log);
    Files::Drop_Traded();
    if (!Night.Unsettled && !Night.Journal.Job.empty()) Remove_Work_Files(Night.Journal.Token);
    Files::Sync_Pending();
    Note_Outcome("ended early (" + How + "); the next run goes on from the first event not recorded");
  };
  try {
    Files::Open(Log, Activity_Log_Name);
    Log_Opened = true;
    Update_Log(Night);
    // Records this run creates need no look at the whole directory each.
    Locks::Lock_Creations(Creations, FileUser_Dir);
    while (Read_Batch(Log, Batch, Night, Current_User, Line_Number)) {
      Record_Batch(Log, Night, Batch);
      Night.Events += static_cast<long>(Batch.Events.size());
      Night.Rewrites += Batch.Records_Written;
      Night.Headers += Batch.Headers;
      Batch.Records_Written = 0;
      if (Batch.Failure) std::rethrow_exception(Batch.Failure);
    }
  } catch (const Stopped_Type&) {
    Sysop_Log::Note("scan: stopped by a signal");
    End_Early("stopped by a signal");
    return false;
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
  Scan_Journal::End(Night.Journal);
  Note_Outcome("completed");
  // Another program's log, or one of another format, would pass every night
  // as a night without events.
  if (Line_Number > 0 && Night.Headers == 0)
    Sysop_Log::Note("scan: warning: " + Activity_Log_Name + " holds " + std::to_string(Line_Number) +
                    " lines and none of the form the scan reads (a header line \"HH:MM <user name> [... MM/DD/YY\" "
                    "with its file lines \"      * File [<name>] <event>\"): is it the board's activity log?");
  return true;
}

}  // namespace Vantorix
