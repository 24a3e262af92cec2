/*
 * Runs a fixed series of checks over a board's directory and turns what they find into report
 * lines and an exit status. The parts share one Findings object: Tell records a failure in it, and
 * later parts read the area count and record names that earlier ones left there, so their order
 * matters. While they run, console text and log notes are diverted into two local buffers, from
 * which the parts quote the readers' own messages. The helpers in Check_Parts are also used by the
 * checks of the listing.
 */
#include "door/Check.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"
#include "door/Check_Parts.h"
#include "door/Driver.h"
#include "door/Purge.h"
#include "door/Settings.h"
#include "door/Use_List.h"
#include "lib/StriZN.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Files.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace Check_Parts {

// Prints one report line, such as "UserRec.Bin: warning: none, while Door.Sys is there...", and
// notes a failure for the exit status. A good verdict gets no mark after the file name.
void Tell(Findings_Type& Findings, const std::string& File, Verdict_Type Verdict, const std::string& Text) {
  // Failed is set here and not cleared by a later good line, so one failure is enough to make
  // Check return 1. A warning leaves the status alone.
  if (Verdict == Verdict_Type::FAILURE) Findings.Failed = true;
  const char* Mark = Verdict == Verdict_Type::GOOD ? "" : Verdict == Verdict_Type::WARNING ? "warning: " : "error: ";
  const std::string Line = File + ": " + Mark + Console::Printable(Text) + "\n";
  // The line goes straight to stdout because Check has diverted the Console; written through it,
  // the line would land among the captured reader messages.
  std::fputs(Line.c_str(), stdout);
}

// True for a file that is not there, and for no other trouble: a file that exists but cannot be
// opened has to be told as unreadable. The cast gives null for failures of another type, which
// also count as not missing.
bool Is_Missing(const Failure_Type& Failure) {
  const auto* Name_Error = dynamic_cast<const Name_Error_Type*>(&Failure);
  return Name_Error && Name_Error->Error == DOS_Error_Type::FILE_NOT_FOUND;
}

// Prefers the system's reason, such as "Permission denied", and falls back on the failure's own
// text when no system error came with it.
std::string Why(const Failure_Type& Failure) {
  return Failure.Errno != 0 ? std::strerror(Failure.Errno) : Failure.what();
}

// One is used for exactly 1, Many for the rest, zero included: "1 minute", "0 minutes".
std::string Count_Of(long Count, const std::string& One, const std::string& Many) {
  return std::to_string(Count) + " " + (Count == 1 ? One : Many);
}

// Returns false when the file is missing and leaves Size untouched. Any other failure is thrown
// on, so a caller must handle both ways out.
bool Size_Of(const std::string& Dos_Name, std::uint64_t& Size) {
  Files::Reader_Type File;
  try {
    Files::Open(File, Dos_Name);
  } catch (const Failure_Type& Failure) {
    if (Is_Missing(Failure)) return false;
    throw;
  }
  Size = File.Size_At_Open;
  return true;
}

}  // namespace Check_Parts

namespace {

using namespace Check_Parts;

// Describes the settings now in force, read from the door's global values. Read_Settings must have
// run before, or the text shows what stood there earlier.
std::string Settings_Text() {
  char Compensation[32];
  std::snprintf(Compensation, sizeof Compensation, "%g", Evaluation_Compensation);
  return std::string("compensation ") + Compensation + ", bias count " + std::to_string(Bias_Count) + ", " +
         (Idle_Limit_Minutes == 0 ? "no idle limit"
                                  : "idle limit " + Count_Of(Idle_Limit_Minutes, "minute", "minutes"));
}

// Reads the settings file twice: first to learn whether it opens and how many of its four lines
// exist, then through Read_Settings, whose complaints arrive in Notes by way of the diverted log.
void Check_Settings(Findings_Type& Findings, std::vector<std::string>& Notes) {
  long Lines = 0;
  try {
    Files::Reader_Type File;
    Files::Open(File, Cfg_Name);
    Files::Line_Type Line;
    while (Lines < 4 && Files::Next_Line(File, Line)) ++Lines;
    Files::Close(File);
  } catch (const Failure_Type& Failure) {
    // Read_Settings runs even though the file could not be read, so that Settings_Text has the
    // values a run would fall back on.
    Read_Settings();
    const bool Missing = Is_Missing(Failure);
    Tell(Findings, Cfg_Name, Verdict_Type::WARNING,
         (Missing ? std::string("none") : "cannot be read (" + Why(Failure) + ")") +
             ": every run takes the defaults, " + Settings_Text());
    return;
  }
  // Notes must be emptied just before the reading, since whatever it holds afterwards is told as a
  // setting that fell back and makes the verdict a warning.
  Notes.clear();
  Read_Settings();
  std::string Text = Settings_Text();
  // Each line that fell back, as the SysOp's log of a run would say.
  for (const std::string& Note : Notes) Text += "; " + (Note.starts_with("setting: ") ? Note.substr(9) : Note);
  // Counting stopped at 4, so a longer file adds nothing here. With 3 lines, the fourth is named
  // as taking its default.
  if (Lines <= 1)
    Text += "; lines 2-4 missing: their defaults";
  else if (Lines == 2)
    Text += "; lines 3-4 missing: their defaults";
  else if (Lines == 3)
    Text += "; line 4 missing: its default";
  // The verdict hangs on the notes; the line count by itself adds text but does not make a
  // warning.
  Tell(Findings, Cfg_Name, Notes.empty() ? Verdict_Type::GOOD : Verdict_Type::WARNING, Text);
}

// Missing is kept apart from failed because two absent files are a normal maintenance run, while a
// file that is there but does not load points to a caller whose visit cannot start.
enum class Load_Type { MISSING, LOADED, FAILED };

// The failure line that a reader put on the console, without its line end.
std::string Shown_Failure(const std::string& Shown, const std::string& Start) {
  // Cuts from Start up to the first CR or LF. Without a line end the search gives npos, the length
  // is then larger than what remains, and substr stops at the end of the text. Without Start the
  // result is empty.
  const std::size_t At = Shown.find(Start);
  if (At == std::string::npos) return "";
  return Shown.substr(At, Shown.find_first_of("\r\n", At) - At);
}

// Door.Sys and UserRec.Bin as the driver loads them: both there and sound
// make a caller's visit, anything else the maintenance run.
void Check_Caller(Findings_Type& Findings, std::string& Shown) {
  DoorZND::Door_Sys_Type Door;
  DoorZND::Initialize(Door);
  Load_Type Door_Load = Load_Type::LOADED;
  std::string Door_Text;
  // Emptied before each of the two loads, so that the message quoted for one file cannot be left
  // over from the other.
  Shown.clear();
  try {
    DoorZND::Load(Door);
    const std::string Name = StriZN::Trim_Right(Door.Name_Full);
    Door_Text = (Name.empty() ? std::string("a caller without a name (line 10)") : "the caller " + Name) + ", " +
                (Door.Time_Left == 0 ? "no time limit" : Count_Of(Door.Time_Left, "minute", "minutes") + " left") +
                (Caller_Is_Sysop(Door) ? ", the SysOp (option 6 is his)" : "");
  } catch (const Failure_Type& Failure) {
    // The text is built for a missing file too, but Tell_One uses its own wording in that case.
    Door_Load = Is_Missing(Failure) ? Load_Type::MISSING : Load_Type::FAILED;
    Door_Text = "does not load (\"" + Shown_Failure(Shown, "Error in Door_Sys") + "\"" +
                (Failure.Errno != 0 ? ", " + Why(Failure) : "") + ")";
  }
  WC_Type::WC_User_Type User;
  WC_Type::Initialize_User(User);
  Load_Type User_Load = Load_Type::LOADED;
  std::string User_Text;
  std::uint64_t Size = 0;
  Shown.clear();
  try {
    WC_Type::Load_User(User);
    Size_Of(User_Rec_Name, Size);
    User_Text = Count_Of(static_cast<long>(Size), "byte", "bytes") + ": the account with " +
                Count_Of(User.Downloads, "download", "downloads") + ", " +
                Count_Of(User.LinesPerPage, "line", "lines") + " per page";
  } catch (const Failure_Type& Failure) {
    User_Load = Is_Missing(Failure) ? Load_Type::MISSING : Load_Type::FAILED;
    // An end error means that the file ran out before the whole record was read, so its size
    // explains more than the reader's message. Size_Of also fetches the number for that line.
    if (dynamic_cast<const End_Error_Type*>(&Failure) && Size_Of(User_Rec_Name, Size))
      User_Text = Count_Of(static_cast<long>(Size), "byte", "bytes") + ", shorter than the account's 733";
    else
      User_Text = "does not load (" + (Shown.empty() ? Why(Failure) : Shown_Failure(Shown, "Error")) + ")";
  }
  // Both loads must have finished before this is known, which is why neither file is reported
  // until now.
  const bool Visit = Door_Load == Load_Type::LOADED && User_Load == Load_Type::LOADED;
  // Judges one file in the light of the other. If Door.Sys loads but UserRec.Bin is too short,
  // UserRec.Bin is a failure and Door.Sys stays good, without the promise of a visit. If Door.Sys
  // were missing instead, the short UserRec.Bin would be a warning, as no visit was to be
  // expected.
  const auto Tell_One = [&](const std::string& File, Load_Type Load, const std::string& Text, Load_Type Other,
                            const std::string& Other_File, const std::string& Done) {
    if (Load == Load_Type::LOADED) {
      Tell(Findings, File, Verdict_Type::GOOD, Text + (Visit ? Done : ""));
    } else if (Load == Load_Type::MISSING) {
      if (Other == Load_Type::MISSING)
        Tell(Findings, File, Verdict_Type::GOOD, "none: a run here is the maintenance run");
      else
        Tell(Findings, File, Verdict_Type::WARNING,
             "none, while " + Other_File + " is there: a run here is the maintenance run, not a caller's visit");
    } else {
      // The board left a caller here, and his visit would not start.
      Tell(Findings, File, Other == Load_Type::MISSING ? Verdict_Type::WARNING : Verdict_Type::FAILURE,
           Text + ": a run here is the maintenance run, not a caller's visit");
    }
  };
  Tell_One("Door.Sys", Door_Load, Door_Text, User_Load, User_Rec_Name, "; a run here is his visit");
  Tell_One(User_Rec_Name, User_Load, User_Text, Door_Load, "Door.Sys", "; written back when he leaves");
}

void Check_Working_Directory(Findings_Type& Findings) {
  // The empty name stands for the working directory, and the result is 0 or a system error number.
  // Refusal is a failure because both kinds of run write there.
  const int Error = Files::Write_Access("");
  if (Error == 0)
    Tell(Findings, "the working directory", Verdict_Type::GOOD,
         "this user may write it: the maintenance run replaces Vantorix.Log and AllFiles.Txt here, a visit "
         "UserRec.Bin and Vantorix.Txt");
  else
    Tell(Findings, "the working directory", Verdict_Type::FAILURE,
         std::string("this user may not write it (") + std::strerror(Error) +
             "): neither run can write its files (Vantorix.Log, AllFiles.Txt, UserRec.Bin)");
}

// The purge's own reading of the list, for the records there are.
void Check_Use_List(Findings_Type& Findings) {
  std::uint64_t Size = 0;
  try {
    if (!Size_Of(Use_Name, Size)) {
      Tell(Findings, Use_Name, Verdict_Type::GOOD, "none: option 6, the purge, deletes nothing");
      return;
    }
  } catch (const Failure_Type& Failure) {
    Tell(Findings, Use_Name, Verdict_Type::WARNING, "cannot be read (" + Why(Failure) + "): option 6 deletes nothing");
    return;
  }
  const std::vector<std::string>& Names = Findings.Record_Names;
  // The names come from a part that ran earlier. Without them there is nothing to compare, so the
  // list's size is all that is told.
  if (!Findings.Have_Records || Names.empty()) {
    Tell(Findings, Use_Name, Verdict_Type::GOOD,
         Count_Of(static_cast<long>(Size), "byte", "bytes") + "; no record for option 6, the purge, to look up");
    return;
  }
  Use_List_Type List;
  Read_Use_List(Use_Name, Names, List);
  const long Found = static_cast<long>(List.Found.size());
  const long Records = static_cast<long>(Names.size());
  // Tested before the count, because a partly read list may lack names that stand further on. For
  // a complete list, 150 found of 200 records means that 50 would be deleted.
  if (!List.Complete)
    Tell(Findings, Use_Name, Verdict_Type::WARNING,
         "cannot be read to its end: option 6, the purge, stops at the first record it does not name");
  else if (Found == 0)
    Tell(Findings, Use_Name, Verdict_Type::WARNING,
         "names none of the " + Count_Of(Records, "record", "records") + ": option 6 refuses it and purges nothing");
  else
    Tell(Findings, Use_Name, Verdict_Type::GOOD,
         "names " + std::to_string(Found) + " of the " + Count_Of(Records, "record", "records") +
             ": option 6, the purge, would delete the other " + std::to_string(Records - Found));
}

// Counts one rated file per line. A missing list is good, since option 4 creates it; an unreadable
// one is a warning and leaves the exit status at 0.
void Check_Rating_List(Findings_Type& Findings) {
  try {
    Files::Reader_Type File;
    Files::Open(File, Txt_Name);
    long Lines = 0;
    Files::Line_Type Line;
    while (Files::Next_Line(File, Line)) ++Lines;
    Tell(Findings, Txt_Name, Verdict_Type::GOOD,
         Count_Of(Lines, "rated file", "rated files") + ", shown by option 5; option 4 writes it anew");
  } catch (const Failure_Type& Failure) {
    if (Is_Missing(Failure))
      Tell(Findings, Txt_Name, Verdict_Type::GOOD, "none yet: option 4 writes it, for option 5 to show");
    else
      Tell(Findings, Txt_Name, Verdict_Type::WARNING, "cannot be read (" + Why(Failure) + "): option 5 fails");
  }
}

void Check_Sysop_Log(Findings_Type& Findings) {
  const Sysop_Log::Destination_Type Where = Sysop_Log::Destination();
  Tell(Findings, "the SysOp's log", Where.Reachable ? Verdict_Type::GOOD : Verdict_Type::WARNING,
       Where.Reachable ? "goes to " + Where.Text : Where.Text);
}

}  // namespace

// Sets up the diversions, runs the parts in order and returns the exit status.
int Check() {
  // The readers' console lines and log lines are the check's to tell, not to
  // show or log.
  std::string Shown;
  std::vector<std::string> Notes;
  // Both diversions hold pointers to locals of this function, so they must be in place before the
  // first part and taken back before the return.
  Console::Divert(&Shown);
  Sysop_Log::Divert(&Notes);
  Findings_Type Findings;
  // A failure that no part expects ends that part only.
  const auto Part = [&Findings](const std::function<void()>& Run) {
    // Catching everything here lets the later parts still report, and makes sure that the
    // diversions below are undone. Findings keeps what the broken part had already stored.
    try {
      Run();
    } catch (const std::exception& Failure) {
      Tell(Findings, "vantorix --check", Verdict_Type::FAILURE, std::string("a part failed: ") + Failure.what());
    } catch (...) {
      Tell(Findings, "vantorix --check", Verdict_Type::FAILURE, "a part failed");
    }
  };
  Part([&] { Check_Settings(Findings, Notes); });
  Part([&] { Check_Caller(Findings, Shown); });
  Part([&] { Check_Working_Directory(Findings); });
  // Comes after the settings have been read and before Check_Use_List, which needs the record
  // names in Findings.
  Part([&] { Check_Night(Findings, Notes); });
  Part([&] { Check_Listing(Findings); });
  Part([&] { Check_Use_List(Findings); });
  Part([&] { Check_Rating_List(Findings); });
  Part([&] { Check_Sysop_Log(Findings); });
  std::fflush(stdout);
  Console::Divert(nullptr);
  Sysop_Log::Divert(nullptr);
  return Findings.Failed ? 1 : 0;
}

}  // namespace Vantorix
