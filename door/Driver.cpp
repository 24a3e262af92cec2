#include "door/Driver.h"

#include <string>

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"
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

}  // namespace

int Main() {
  DoorZND::Door_Sys_Type Door;
  WC_Type::WC_User_Type User;
  DoorZND::Initialize(Door);
  WC_Type::Initialize_User(User);
  bool Caller = false;
  bool Completed = true;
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
      Completed = Update_Activity();
      TextZND::Put_Line("Creating AllFiles.Txt...");
      Console::Flush();
      Completed = AllFiles::Generate() && Completed;
    }
  } catch (...) {
    Completed = false;
    try {
      Sysop_Log::Failed(Caller ? "caller run of " + StriZN::Trim_Right(Door.Name_Full) : "maintenance run");
      Report_Failure();
    } catch (...) {
    }
    // The credits earned before the failure are the caller's: the account
    // goes back to the BBS with them.
    if (Caller) Save_After_Failure(User);
  }
  // A maintenance run that did not complete says so to cron; a caller's
  // board only needs him back.
  return Caller || Completed ? 0 : 1;
}

int Run(int Count, char** Arguments) {
  if (Answer_Options(Count, Arguments)) return 0;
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
