#include "door/Driver.h"

#include <string>

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"
#include "door/Check.h"
#include "door/Menu.h"
#include "door/Scan.h"
#include "door/Settings.h"
#include "door/Usage.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Locks.h"
#include "platform/Sysop_Log.h"
#include "listing/AllFiles.h"
#include "platform/Clock.h"

namespace Vantorix {

namespace {

// True when both files were read; a missing or malformed one means that no
// caller is present, which is not an error of the run.
bool Load_Caller(DoorZND::Door_Sys_Type& Door, WC_Type::WC_User_Type& User) {
  try {
    TextZND::Put_Line("Loading Door.Sys...");
    DoorZND::Load(Door);
    TextZND::Put_Line("Loading UserRec.Bin...");
    WC_Type::Load_User(User);
    return true;
  } catch (...) {
    TextZND::Put_Line("Door.Sys and/or UserRec.Bin are not in the working directory;");
    TextZND::Put_Line("assuming maintenance run.");
    return false;
  }
}

void Report_Failure() {
  TextZND::Put_Line("");
  TextZND::Put_Line("Error!");
  TextZND::Put_Line("Perhaps the sub-directory FileUser has not been created yet.");
  TextZND::New_Line(1);
  TextZND::Put_Line("Delaying 5 seconds before returning...");
  Clock::Delay(5.0);
}

void Save_After_Failure(const WC_Type::WC_User_Type& User) {
  try {
    WC_Type::Save_User(User_Rec_Name, User);
    Sysop_Log::Note("account of the failed visit saved, downloads " + std::to_string(User.Downloads));
  } catch (const Failure_Type& Failure) {
    Sysop_Log::Failed("saving the account after the failure", Failure);
  } catch (...) {
    Sysop_Log::Failed("saving the account after the failure", "an unknown failure");
  }
}

// Why a maintenance run did not complete, for its line on standard error.
std::string Not_Completed_Because(bool Scan_Completed, bool Listing_Completed, bool Failed) {
  if (Failed) return "a failure ended the run";
  if (!Scan_Completed && !Listing_Completed) return "the scan ended early and AllFiles.Txt could not be finished";
  return Scan_Completed ? "AllFiles.Txt could not be finished" : "the scan ended early";
}

}  // namespace

int Main() {
  DoorZND::Door_Sys_Type Door;
  WC_Type::WC_User_Type User;
  DoorZND::Initialize(Door);
  WC_Type::Initialize_User(User);
  bool Caller = false;
  bool Scan_Completed = true, Listing_Completed = true, Failed = false;
  try {
    TextZND::Put_Line(Banner);
    Read_Settings();
    TextZND::Put_Line("");
    if (Load_Caller(Door, User)) {
      Caller = true;
      // A caller who types nothing holds the node; the board gives him so long.
      Console::Set_Limits(Idle_Limit_Minutes, Door.Time_Left);
      Menu(User, Door);
      TextZND::Put_Line("Saving updated UserRec.Bin...");
      Console::Flush();  // a job's line is seen when the job begins
      WC_Type::Save_User(User_Rec_Name, User);
      TextZND::New_Line(1);
      TextZND::Put_Line("Returning to the BBS.  Please wait...");
    } else {
      // Nobody reads this run's screen: a SysOp's log that is lost says so there.
      Sysop_Log::Warn_On_Standard_Error();
      // Nobody else makes records meanwhile, so the listing, too, learns
      // which files have one from the index of FileUser\ alone.
      Locks::Lock_Type Creations;
      Locks::Lock_Creations(Creations, FileUser_Dir);
      TextZND::Put_Line("Scanning Activity.Log...");
      Console::Flush();
      Scan_Completed = Update_Activity();
      TextZND::Put_Line("Creating AllFiles.Txt...");
      Console::Flush();
      Listing_Completed = AllFiles::Generate();
    }
  } catch (...) {
    Failed = true;
    try {
      Sysop_Log::Failed(Caller ? "caller run of " + StriZN::Trim_Right(Door.Name_Full) : "maintenance run");
      Report_Failure();
    } catch (...) {
    }
    // The credits earned before the failure are the caller's: the account
    // goes back to the BBS with them.
    if (Caller) Save_After_Failure(User);
  }
  // A maintenance run that did not complete says so to cron, which mails only
  // what a job writes; a caller's board only needs him back.
  if (Caller || (Scan_Completed && Listing_Completed && !Failed)) return 0;
  Console::Flush();
  Console::Error_Line("vantorix: the maintenance run did not complete: " +
                      Not_Completed_Because(Scan_Completed, Listing_Completed, Failed) +
                      "; see the console output and the SysOp's log");
  return 1;
}

int Run(int Count, char** Arguments) {
  std::string Given;
  switch (Option_Of(Count, Arguments, Given)) {
    case Option_Type::HELP:
      Put_Help();
      return 0;
    case Option_Type::VERSION:
      Put_Version();
      return 0;
    case Option_Type::CHECK:
      return Check();
    case Option_Type::UNKNOWN:
      Put_Usage_Error(Given);
      return 2;
    case Option_Type::NONE:
      break;
  }
  Console::Start();
  int Status = 1;
  try {
    Status = Main();
  } catch (...) {
  }
  Console::Restore();
  return Status;
}

}  // namespace Vantorix
