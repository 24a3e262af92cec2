#include "door/Scan_Batch.h"

#include "bbsdata/Eval_Record.h"
#include "door/Scan.h"
#include "door/Scan_Lines.h"
#include "lib/StatZN.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Failures.h"

namespace Vantorix {

namespace {

const std::string Blank_Name(Name_Width, ' ');

// What a record, a user and an event of a batch take, roughly, with the
// tables that find them: what Batch_Bytes is counted in.
constexpr std::size_t Record_Bytes = 112;
constexpr std::size_t User_Bytes = 160;

std::size_t Bytes_Of(const Batch_Type& Batch) {
  return Batch.Console.size() + Batch.Events.size() * sizeof(Batch_Event_Type) +
         Batch.Records.size() * Record_Bytes + Batch.Users.size() * User_Bytes;
}

// A header line read: the user it makes current (blanks when none), and its
// console line ("YYYY/MM/DD HH:MM " and the user, or "previously scanned").
void Read_Header(const std::string& Line, const std::string& Trimmed, std::string& Current_User,
                 std::string& Console_Text) {
  Current_User = Blank_Name;
  TimeZN::Date_Time_Type Event_Time;
  std::string Stamp;
  bool Read = false;
  try {
    Read = Header_Time(Trimmed, Event_Time, Stamp);
  } catch (...) {
    Console_Text += TextZND::Line(StatZN::Exception_Text("Vantorix.Time_Read", "Unknown"));
    throw;
  }
  if (!Read) return;
  Console_Text += Stamp.substr(0, 16) + " ";
  if (Event_Time < Last_Scan_Time) {
    Console_Text += TextZND::Line("previously scanned");
    return;
  }
  if (Header_User(Line, Current_User)) Console_Text += TextZND::Line(Console::Printable(Current_User));
}

std::uint32_t Index_Of(std::unordered_map<std::string, std::uint32_t>& Index, const std::string& Key,
                       std::size_t Next) {
  return Index.emplace(Key, static_cast<std::uint32_t>(Next)).first->second;
}

// 0 when Name is As, else 1 + where Name is kept among the spellings.
std::uint32_t Spelling_Of(Batch_Type& Batch, const std::string& Name, const std::string& As) {
  if (Name == As) return 0;
  Batch.Spellings.push_back(Name);
  return static_cast<std::uint32_t>(Batch.Spellings.size());
}

// A record's name as the log first spells it.
const std::string& Name_Of(const Batch_Type& Batch, const Batch_Record_Type& Record) {
  return Record.Spelling == 0 ? *Record.Key : Batch.Spellings[Record.Spelling - 1];
}

// An event's file name as its line spells it.
const std::string& Name_Of(const Batch_Type& Batch, const Batch_Event_Type& Event) {
  return Event.Spelling == 0 ? Name_Of(Batch, Batch.Records[Event.Record]) : Batch.Spellings[Event.Spelling - 1];
}

void Add_Event(Batch_Type& Batch, const Night_Type& Night, const std::string& Line, const std::string& Current_User,
               long Line_Number) {
  char Event = ' ';
  const std::string File_Name = File_Line_Name(Line, Event);
  if (!Is_Plain_Name(File_Name)) {
    // A record must never be named outside FileUser\.
    Batch.Console += TextZND::Line(Console::Printable(File_Name) + ":  not a valid file name; not recorded.");
    return;
  }
  const std::string Key = StriZN::Upper_Case(File_Name);
  // In its record already, by the scan that this one goes on with.
  if (Line_Number <= Night.Carried_Batch.Lines && Night.Carried.count(Key)) return;
  const auto [Found, New] = Batch.Record_Of.emplace(Key, static_cast<std::uint32_t>(Batch.Records.size()));
  const std::uint32_t Record = Found->second;
  if (New) Batch.Records.push_back({&Found->first, Spelling_Of(Batch, File_Name, Key), No_Event, No_Event});
  const std::uint32_t User = Index_Of(Batch.User_Of, Current_User, Batch.Users.size());
  if (User == Batch.Users.size()) Batch.Users.push_back(Current_User);
  const auto Number = static_cast<std::uint32_t>(Batch.Events.size());
  Batch_Event_Type Added;
  Added.Record = Record;
  Added.User = User;
  Added.Shown_At = static_cast<std::uint32_t>(Batch.Console.size());
  Added.Spelling = File_Name == Name_Of(Batch, Batch.Records[Record]) ? 0 : Spelling_Of(Batch, File_Name, "");
  Added.Up = Event == 'U' ? 'U' : ' ';
  Added.Down = Event == 'd' ? 'D' : ' ';
  Batch.Events.push_back(Added);
  Batch_Record_Type& Of = Batch.Records[Record];
  if (Of.Last == No_Event)
    Of.First = Number;
  else
    Batch.Events[Of.Last].Next = Number;
  Of.Last = Number;
}

// The 28 columns an event merges into its record: the vote blank, since every
// recorded event asks for a new one.
std::string Entry_Of(const Batch_Type& Batch, const Batch_Event_Type& Event) {
  return Batch.Users[Event.User] + Event.Up + Event.Down + ' ';
}

// Shows the batch's lines up to its event Last (exclusive), and lets go of
// what they needed.
void Show_Until(Batch_Type& Batch, std::uint32_t Last) {
  for (; Batch.Events_Shown < Last; ++Batch.Events_Shown) {
    Batch_Event_Type& Event = Batch.Events[Batch.Events_Shown];
    TextZND::Put(Batch.Console.substr(Batch.Text_Shown, Event.Shown_At - Batch.Text_Shown));
    Batch.Text_Shown = Event.Shown_At;
    TextZND::Put(Console::Printable(Name_Of(Batch, Event)) + ":  ");
    if (Event.Shown == 0) {
      TextZND::Put_Line(Console::Printable(Entry_Of(Batch, Event)));
      continue;
    }
    std::vector<Shown_Line_Type>& Lines = Batch.Lines[Event.Shown - 1];
    for (const Shown_Line_Type& Line : Lines) Show(Line);
    std::vector<Shown_Line_Type>().swap(Lines);
  }
}

// Keeps what an event's merge showed: nothing when that is its entry alone.
void Keep_Shown(Batch_Type& Batch, Batch_Event_Type& Event, Merge_Event_Type& Merged) {
  const bool Entry_Alone = Merged.Shown.size() == 1 && !Merged.Shown[0].Old && !Merged.Shown[0].Kept &&
                           Merged.Shown[0].Text == Merged.Entry;
  if (Entry_Alone) return;
  Batch.Lines.push_back(std::move(Merged.Shown));
  Event.Shown = static_cast<std::uint32_t>(Batch.Lines.size());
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
  Scan_Journal::Hash_Up_To(Log, Night.Marked, Batch.Last_End);
  Night.Marked.Lines = Batch.Last_Line;
  Scan_Journal::Mark_Batch(Night.Journal, Night.Marked);
}

// Writes one record with all of its events of the batch.
void Record_One(Night_Type& Night, Batch_Type& Batch, std::uint32_t Record) {
  const Batch_Record_Type& Of = Batch.Records[Record];
  std::vector<Merge_Event_Type> Merges;
  for (std::uint32_t Number = Of.First; Number != No_Event; Number = Batch.Events[Number].Next)
    Merges.push_back({Entry_Of(Batch, Batch.Events[Number]), {}});
  std::vector<Merge_Event_Type*> Pointers;
  for (Merge_Event_Type& Merge : Merges) Pointers.push_back(&Merge);
  bool Noted = false;
  Merge_Job_Type Job;
  Job.Job = Night.Journal.Job;
  Job.Kept = &Night.Kept;
  Job.Before_Rename = [&](const Files::Work_File_Type& Work) {
    Scan_Journal::Mark_Writing(Night.Journal, Work, *Of.Key);
    Noted = true;
  };
  const auto Keep_All = [&] {
    std::size_t At = 0;
    for (std::uint32_t Number = Of.First; Number != No_Event; Number = Batch.Events[Number].Next)
      Keep_Shown(Batch, Batch.Events[Number], Merges[At++]);
  };
  try {
    // A board ending the run (SIGTERM) waits for no more records.
    if (Console::Caller_Gone()) throw Stopped_Type("stopped by SIGHUP or SIGTERM, or its console stopped taking output");
    Merge_Entries(Name_Of(Batch, Of), Pointers, Job);
  } catch (const Stopped_Type&) {
    throw;
  } catch (...) {
    if (Noted) Night.Unsettled = !Mark_Not_Written(Night);
    // What the failed write had shown for its first event.
    Keep_All();
    Show_Until(Batch, Of.First + 1);
    StatZN::Report_Exception("Vantorix.Update_FileUser", "Unknown");
    throw;
  }
  Keep_All();
  ++Batch.Records_Written;
  Batch.Events_Written += static_cast<long>(Merges.size());
}

}  // namespace

bool Read_Batch(Files::Reader_Type& Log, Batch_Type& Batch, const Night_Type& Night, std::string& Current_User,
                long& Line_Number) {
  Batch = Batch_Type{};
  bool Any = false;
  const bool Repeated = Line_Number < Night.Carried_Batch.Lines;
  const auto More = [&] {
    return Repeated ? Line_Number < Night.Carried_Batch.Lines : Bytes_Of(Batch) < Batch_Bytes;
  };
  try {
    Files::Line_Type Line;
    while (More() && Files::Next_Line(Log, Line)) {
      Any = true;
      ++Line_Number;
      Batch.Last_Line = Line_Number;
      Batch.Last_End = Line.End;
      if (Is_Header_Line(Line.Head)) {
        ++Batch.Headers;
        Read_Header(Line.Head, Trimmed_Form(Log, Line), Current_User, Batch.Console);
      } else if (Current_User != Blank_Name && Is_File_Line(Line.Head) && Line_Number > Night.Done.Lines) {
        Add_Event(Batch, Night, Line.Head, Current_User, Line_Number);
      }
    }
  } catch (...) {
    // What was read before is still recorded.
    Batch.Failure = std::current_exception();
    Any = true;
  }
  return Any;
}

void Record_Batch(Files::Reader_Type& Log, Night_Type& Night, Batch_Type& Batch) {
  if (!Batch.Events.empty()) Begin_Batch(Log, Night, Batch);
  for (std::uint32_t Record = 0; Record < Batch.Records.size(); ++Record) {
    Record_One(Night, Batch, Record);
    // Every event before the next record's first belongs to a record written.
    Show_Until(Batch, Record + 1 < Batch.Records.size() ? Batch.Records[Record + 1].First
                                                       : static_cast<std::uint32_t>(Batch.Events.size()));
  }
  Show_Until(Batch, static_cast<std::uint32_t>(Batch.Events.size()));
  TextZND::Put(Batch.Console.substr(Batch.Text_Shown));
  Batch.Text_Shown = Batch.Console.size();
  Console::Flush();
}

}  // namespace Vantorix
