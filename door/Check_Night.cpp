// The scan's files as `vantorix --check` tells them: where the next scan
// starts, what it would record, and where.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/Eval_Record.h"
#include "door/Check_Parts.h"
#include "door/Driver.h"
#include "door/Scan_Journal.h"
#include "door/Scan_Lines.h"
#include "lib/StriZN.h"
#include "platform/Failures.h"
#include "platform/Files.h"

namespace Vantorix::Check_Parts {

namespace {

// The two names below are labels for the report lines. The journal itself is read through
// Scan_Journal, and the directory through FileUser_Dir.
const std::string Journal_Name = ".Vantorix-Scan.Jnl";
const std::string FileUser_Name = "FileUser/";

// Vantorix.Log as the scan reads it; false when the scan could not read it.
bool Check_Log(Findings_Type& Findings) {
  Files::Reader_Type File;
  try {
    Files::Open(File, Log_Name);
    Findings.Log_Time = Read_Log_Time(File);
  } catch (const Failure_Type& Failure) {
    // No log is a good verdict, not a failure. Log_Time stays empty and Since keeps its 1980
    // start, so the later count takes every dated event as new.
    if (!Is_Missing(Failure)) {
      Tell(Findings, Log_Name, Verdict_Type::FAILURE, "cannot be read (" + Why(Failure) + "): the scan fails");
      // False keeps Check_Night from going on to the journal, which is judged against the Log_Time
      // that could not be read here.
      return false;
    }
    Tell(Findings, Log_Name, Verdict_Type::GOOD,
         "none: no scan yet, so every dated event of " + Activity_Log_Name + " is new; the scan creates it");
    return true;
  }
  if (Findings.Log_Time.empty()) {
    Tell(Findings, Log_Name, Verdict_Type::WARNING,
         "holds no time of the form YYYY/MM/DD HH:MM:SS.CC: the scan takes every dated event of " + Activity_Log_Name +
             " as new, and records again those it recorded before (which clears their votes)");
    return true;
  }
  // Since and Since_Text must change together: Count_Line compares with the first, and the report
  // shows the second.
  Findings.Since = TimeZN::Value(Findings.Log_Time);
  Findings.Since_Text = Findings.Log_Time;
  Tell(Findings, Log_Name, Verdict_Type::GOOD,
       "the last scan began " + Findings.Log_Time + ": the events from then on are new; the scan stores its own time");
  return true;
}

// The journal of a scan that ended early, as the next scan takes it over or
// sets it aside. Nothing is said when there is none.
void Check_Journal(Findings_Type& Findings, std::vector<std::string>& Notes) {
  Scan_Journal::Left_Type Left;
  // Emptied first, so that after Left_Behind the front note is one that this call wrote and can be
  // quoted below.
  Notes.clear();
  try {
    Left = Scan_Journal::Left_Behind(Findings.Log_Time);
  } catch (const Failure_Type& Failure) {
    Tell(Findings, Journal_Name, Verdict_Type::FAILURE,
         "cannot be read (" + Why(Failure) + "): the scan ends early, skipping nothing, until it can");
    // Since is still the time taken from Vantorix.Log, so the activity log is counted from there.
    return;
  }
  using State_Type = Scan_Journal::Left_Type::State_Type;
  if (Left.State == State_Type::NONE) return;
  if (Left.State != State_Type::FOUND) {
    // What a run would log of it says why.
    std::string Said = Notes.empty() ? "set aside" : Notes.front();
    // The prefix is six characters with its blank, so a note "scan: X" is told as "X".
    if (Said.starts_with("scan: ")) Said.erase(0, 6);
    Tell(Findings, Journal_Name, Verdict_Type::WARNING, Said + "; the scan goes by the time " + Log_Name + " holds");
    return;
  }
  TimeZN::Date_Time_Type Previous;
  try {
    // Converted into a local first. When the journal's text is no time, Findings is untouched and
    // the time from Vantorix.Log stays in force.
    Previous = TimeZN::Value(Left.Previous_Time);
  } catch (const Failure_Type&) {
    Tell(Findings, Journal_Name, Verdict_Type::WARNING,
         "its time " + Left.Previous_Time + " is no time: set aside, the scan goes by the time " + Log_Name + " holds");
    return;
  }
  // The time the unfinished scan started from replaces the one from Vantorix.Log. It is set before
  // Settle and Same_Log because the returns after both of them still promise events from this time
  // on.
  Findings.Since = Previous;
  Findings.Since_Text = Left.Previous_Time;
  try {
    Scan_Journal::Settle(Left, FileUser_Dir);
  } catch (const Failure_Type&) {
    // Told as good because Check_Records reports the trouble with FileUser/ itself. Done and the
    // carried batch keep their initial values here.
    Tell(Findings, Journal_Name, Verdict_Type::GOOD,
         "a scan ended early: the next run carries it on from the events of " + Left.Previous_Time +
             " on, once FileUser/ is there");
    return;
  }
  // The log is compared at the furthest point the journal reached: the end of the open batch when
  // there is one, else the end of the finished part.
  if (!Scan_Journal::Same_Log(Activity_Log_Name, Left.In_Batch ? Left.Batch : Left.Done)) {
    Tell(Findings, Journal_Name, Verdict_Type::WARNING,
         "a scan ended early on another " + Activity_Log_Name + " (rotated or rewritten): set aside, the log is " +
             "scanned from " + Left.Previous_Time + " as a whole");
    return;
  }
  // Taken over only once the log is known to be the same, since these line numbers would skip the
  // wrong events in another log.
  Findings.Done = Left.Done;
  if (Left.In_Batch) {
    Findings.Carried_Batch = Left.Batch;
    Findings.Carried = Left.Recorded;
  }
  std::string Recorded = "the events of the first " + Count_Of(Left.Done.Lines, "line", "lines");
  if (Left.In_Batch && !Left.Recorded.empty())
    Recorded += ", and those of " + Count_Of(static_cast<long>(Left.Recorded.size()), "record", "records") +
                " up to line " + std::to_string(Left.Batch.Lines);
  Tell(Findings, Journal_Name, Verdict_Type::GOOD,
       "a scan that ended early recorded " + Recorded + " of " + Activity_Log_Name +
           ": the next run carries it on from there, taking events from " + Left.Previous_Time + " on");
}

// What the scan reads of each line, counted.
struct Log_Counts_Type {
  // Each line is counted in Lines and in one of Headers, File_Lines or Other, so those three add
  // up to Lines. Dated is a part of Headers, and Old a part of Dated.
  long Lines = 0, Headers = 0, Dated = 0, Old = 0, File_Lines = 0, Other = 0;
  long Events = 0, Uploads = 0, Downloads = 0, Not_Named = 0;
};

// Current_User carries the state from line to line: a header sets it, and the file lines below
// belong to that user until the next header. It must therefore outlive the call, and the lines
// must come in log order.
void Count_Line(Files::Reader_Type& Log, const Files::Line_Type& Line, const Findings_Type& Findings,
                std::string& Current_User, Log_Counts_Type& Counts) {
  ++Counts.Lines;
  if (Is_Header_Line(Line.Head)) {
    ++Counts.Headers;
    // Cleared before the time is looked at, so that an undated or old header leaves no user and
    // the file lines below it are not counted under the previous one.
    Current_User.clear();
    TimeZN::Date_Time_Type Event_Time;
    std::string Stamp;
    if (!Header_Time(Trimmed_Form(Log, Line), Event_Time, Stamp)) return;
    ++Counts.Dated;
    // The comparison is strict: an event at exactly Since is new.
    if (Event_Time < Findings.Since) {
      ++Counts.Old;
      return;
    }
    Header_User(Line.Head, Current_User);  // none without " [": its file lines are skipped
    return;
  }
  if (!Is_File_Line(Line.Head)) {
    ++Counts.Other;
    return;
  }
  ++Counts.File_Lines;
  if (Current_User.empty() || Counts.Lines <= Findings.Done.Lines) return;
  char Event = ' ';
  const std::string Name = File_Line_Name(Line.Head, Event);
  if (!Is_Plain_Name(Name)) {
    ++Counts.Not_Named;
    return;
  }
  if (Counts.Lines <= Findings.Carried_Batch.Lines && Findings.Carried.count(StriZN::Upper_Case(Name))) return;
  ++Counts.Events;
  // The case matters: capital U and small d. Another letter still counts as an event, so the two
  // need not add up to Events.
  if (Event == 'U') ++Counts.Uploads;
  if (Event == 'd') ++Counts.Downloads;
}

void Check_Activity_Log(Findings_Type& Findings) {
  Files::Reader_Type Log;
  Log_Counts_Type Counts;
  try {
    Files::Open(Log, Activity_Log_Name);
  } catch (const Failure_Type& Failure) {
    if (Is_Missing(Failure))
      Tell(Findings, Activity_Log_Name, Verdict_Type::GOOD, "none: nothing to scan; the listing is still written");
    else
      Tell(Findings, Activity_Log_Name, Verdict_Type::FAILURE,
           "cannot be read (" + Why(Failure) + "): the scan ends early");
    return;
  }
  std::string Current_User;
  try {
    Files::Line_Type Line;
    while (Files::Next_Line(Log, Line)) Count_Line(Log, Line, Findings, Current_User, Counts);
  } catch (const Failure_Type& Failure) {
    Tell(Findings, Activity_Log_Name, Verdict_Type::FAILURE,
         "line " + std::to_string(Counts.Lines + 1) + " cannot be read (" + Why(Failure) +
             "): the scan ends early there");
    return;
  }
  // Must come before the test of Dated, which would tell an empty log as a failure.
  if (Counts.Lines == 0) {
    Tell(Findings, Activity_Log_Name, Verdict_Type::GOOD, "empty: nothing to scan");
    return;
  }
  std::string Text = Count_Of(Counts.Lines, "line", "lines") + ": " +
                     Count_Of(Counts.Headers, "header line", "header lines") + " (" + std::to_string(Counts.Dated) +
                     " dated, " + std::to_string(Counts.Old) + " previously scanned), " +
                     Count_Of(Counts.File_Lines, "file line", "file lines") + ", " +
                     Count_Of(Counts.Other, "line", "lines") + " of no form the scan reads";
  // Another program's log, or one of another format, would pass every night
  // as a night without events.
  if (Counts.Dated == 0) {
    Tell(Findings, Activity_Log_Name, Verdict_Type::FAILURE,
         Text + "; none is a header line \"HH:MM <user name> [... MM/DD/YY\" with its file lines " +
             "\"      * File [<name>] <event>\": is it the board's activity log?");
    return;
  }
  Text += "; the scan records " + Count_Of(Counts.Events, "event", "events") +
          (Counts.Events == 0 ? ""
                              : " (" + Count_Of(Counts.Downloads, "download", "downloads") + ", " +
                                    Count_Of(Counts.Uploads, "upload", "uploads") + ")") +
          ", those from " + Findings.Since_Text + " on";
  if (Counts.Not_Named > 0)
    Text += ", and skips " + Count_Of(Counts.Not_Named, "file line", "file lines") + " naming no DOS file name";
  Tell(Findings, Activity_Log_Name, Verdict_Type::GOOD, Text);
}

// FileUser\ : there, writable, and what it holds.
void Check_Records(Findings_Type& Findings) {
  int Error = 0;
  try {
    // An exception means the directory could not be examined, while a returned error number means
    // it is there but not writable. That number is kept until after the listing, so the message
    // can also say how many records there are.
    Error = Files::Write_Access(FileUser_Dir);
  } catch (const Failure_Type& Failure) {
    Tell(Findings, FileUser_Name, Verdict_Type::FAILURE,
         (dynamic_cast<const Name_Error_Type*>(&Failure) ? std::string("missing")
                                                         : "cannot be opened (" + Why(Failure) + ")") +
             ": the scan ends early and records nothing, a caller finds no record (the door never creates it: make "
             "or mount it)");
    return;
  }
  std::vector<Files::Entry_Type> Entries;
  try {
    Entries = Files::List(FileUser_Dir + "*.*");
  } catch (const Failure_Type& Failure) {
    Tell(Findings, FileUser_Name, Verdict_Type::FAILURE,
         "cannot be listed (" + Dos_Error::Image(Failures::Literal_Of(Failure, DOS_Error_Type::UNKNOWN_ERROR)) +
             "): the listing, option 2 and the purge fail");
    return;
  }
  // Set before the write errors are judged: a directory that can be listed but not written still
  // gives its names to the later parts.
  Findings.Have_Records = true;
  for (const Files::Entry_Type& Entry : Entries) {
    std::string Name = Entry.Name;
    // "A.ZIP" gets seven blanks to fill 12 characters; a longer name would be cut to 12.
    Name.resize(12, ' ');
    Findings.Record_Names.push_back(Name);
  }
  const std::string Held = Count_Of(static_cast<long>(Entries.size()), "record", "records");
  if (Error != 0) {
    Tell(Findings, FileUser_Name, Verdict_Type::FAILURE,
         Held + "; this user may not write it (" + std::strerror(Error) +
             "): the scan cannot record an event, nor a caller a vote");
    return;
  }
  const int Lock_Error = Files::Write_Access(FileUser_Dir + ".Vantorix.Lck");
  // ENOENT is accepted: a lock file that does not exist yet denies nothing, and the directory was
  // just found writable.
  if (Lock_Error != 0 && Lock_Error != ENOENT) {
    Tell(Findings, FileUser_Name, Verdict_Type::FAILURE,
         Held + "; its lock file .Vantorix.Lck cannot be written by this user (" + std::strerror(Lock_Error) +
             "): no record can be locked, so none is rewritten");
    return;
  }
  // An empty directory is suspicious only after an earlier scan. Without a time in Vantorix.Log,
  // it is taken as a normal start.
  if (Entries.empty() && !Findings.Log_Time.empty()) {
    Tell(Findings, FileUser_Name, Verdict_Type::WARNING,
         "empty, while " + Log_Name + " shows a scan at " + Findings.Log_Time +
             ": is it the mount point of a share that is not mounted? The scan would record tonight's events there");
    return;
  }
  Tell(Findings, FileUser_Name, Verdict_Type::GOOD,
       Held + "; this user may write it: the scan records its events here, a caller's vote rewrites a record");
}

}  // namespace

// The order matters. Check_Log supplies the time that the journal is judged by, the journal may
// replace it and add what is already recorded, and the activity log is counted by the result. The
// last two checks run even when the first fails, so their files are still reported.
void Check_Night(Findings_Type& Findings, std::vector<std::string>& Notes) {
  if (Check_Log(Findings)) Check_Journal(Findings, Notes);
  Check_Activity_Log(Findings);
  Check_Records(Findings);
}

}  // namespace Vantorix::Check_Parts
