#include "door/Scan.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "door/Driver.h"
#include "door/Scan_Batch.h"
#include "door/Scan_Journal.h"
#include "door/Scan_Lines.h"
#include "lib/StatZN.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Files.h"
#include "platform/Locks.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace {

const std::string Blank_Name(Name_Width, ' ');

std::string Seconds_Since(std::chrono::steady_clock::time_point Start) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.2f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  return Text;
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
  if (!Scan_Journal::Same_Log(Activity_Log_Name, Left.In_Batch ? Left.Batch : Left.Done)) {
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
    Log_Time = Read_Log_Time(File);
    if (!Log_Time.empty()) Last_Scan_Time = TimeZN::Value(Log_Time);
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
    std::string Stamp;
    if (!Header_Time(Header_Line, Event_Time, Stamp)) return;
    TextZND::Put(Stamp.substr(0, 16) + " ");
    Time_Was_Read = true;
  } catch (...) {
    StatZN::Report_Exception("Vantorix.Time_Read", "Unknown");
    throw;
  }
}

namespace {

// A scan's run: the log it reads, the night, the batch in hand.
struct Run_Type {
  Files::Reader_Type Log;
  Night_Type Night;
  Batch_Type Batch;
  long Line_Number = 0;  // the log's lines read
  std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
};

void Note_Outcome(const Run_Type& Run, const std::string& Outcome) {
  Sysop_Log::Note("scan: " + std::to_string(Run.Night.Events) + " events recorded with " +
                  std::to_string(Run.Night.Rewrites) + " record rewrites in " + Seconds_Since(Run.Started) +
                  " s; " + Outcome);
}

// What the batch recorded counts for the night.
void Count_Batch(Night_Type& Night, Batch_Type& Batch) {
  Night.Events += Batch.Events_Written;
  Night.Rewrites += Batch.Records_Written;
  Batch.Events_Written = 0;
  Batch.Records_Written = 0;
}

// Reads the log batch by batch and records each.
void Scan_Batches(Run_Type& Run) {
  std::string Current_User = Blank_Name;
  while (Read_Batch(Run.Log, Run.Batch, Run.Night, Current_User, Run.Line_Number)) {
    Record_Batch(Run.Log, Run.Night, Run.Batch);
    Count_Batch(Run.Night, Run.Batch);
    Run.Night.Headers += Run.Batch.Headers;
    if (Run.Batch.Failure) std::rethrow_exception(Run.Batch.Failure);
  }
}

// A scan that ends early leaves its journal, which says which records hold
// their events, so that the next run goes on from exactly there.
void End_Early(Run_Type& Run, const std::string& How) {
  Count_Batch(Run.Night, Run.Batch);
  Files::Close(Run.Log);
  Files::Drop_Traded();
  if (!Run.Night.Unsettled && !Run.Night.Journal.Job.empty()) Remove_Work_Files(Run.Night.Journal.Token);
  Files::Sync_Pending();
  Note_Outcome(Run, "ended early (" + How + "); the next run goes on from the first event not recorded");
}

void Complete(Run_Type& Run) {
  Files::Close(Run.Log);
  Files::Drop_Traded();
  // The records were replaced without a sync each: one sync for all of them.
  Files::Sync_Pending();
  Scan_Journal::End(Run.Night.Journal);
  Note_Outcome(Run, "completed");
  // Another program's log, or one of another format, would pass every night
  // as a night without events.
  if (Run.Line_Number > 0 && Run.Night.Headers == 0)
    Sysop_Log::Note("scan: warning: " + Activity_Log_Name + " holds " + std::to_string(Run.Line_Number) +
                    " lines and none of the form the scan reads (a header line \"HH:MM <user name> [... MM/DD/YY\" "
                    "with its file lines \"      * File [<name>] <event>\"): is it the board's activity log?");
}

}  // namespace

bool Update_Activity() {
  Run_Type Run;
  bool Log_Opened = false;
  Locks::Lock_Type Creations;
  try {
    Files::Open(Run.Log, Activity_Log_Name);
    Log_Opened = true;
    Update_Log(Run.Night);
    // Records this run creates need no look at the whole directory each.
    Locks::Lock_Creations(Creations, FileUser_Dir);
    Scan_Batches(Run);
  } catch (const Stopped_Type&) {
    Sysop_Log::Note("scan: stopped by a signal");
    End_Early(Run, "stopped by a signal");
    return false;
  } catch (const Name_Error_Type& Failure) {
    TextZND::Put_Line(Activity_Log_Name + " is not in the working directory.");
    if (!Log_Opened && Failure.Error == DOS_Error_Type::FILE_NOT_FOUND) {
      Sysop_Log::Note("scan: no " + Activity_Log_Name + "; nothing to scan");
      return true;
    }
    Sysop_Log::Failed("scan", Failure);
    End_Early(Run, "a file or directory is missing");
    return false;
  } catch (...) {
    Sysop_Log::Failed("scan");
    End_Early(Run, "a failure");
    StatZN::Report_Exception("Vantorix.Update_Activity", "Unknown");
    throw;
  }
  Locks::Release(Creations);
  Complete(Run);
  return true;
}

}  // namespace Vantorix
