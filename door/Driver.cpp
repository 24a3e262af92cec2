#include "door/Driver.h"

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"
#include "door/Menu.h"
#include "door/Scan.h"
#include "door/Settings.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Locks.h"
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

}  // namespace

void Main() {
  DoorZND::Door_Sys_Type Door;
  WC_Type::WC_User_Type User;
  DoorZND::Initialize(Door);
  WC_Type::Initialize_User(User);
  try {
    TextZND::Put_Line(Banner);
    Read_Settings();
    TextZND::Put_Line("");
    if (Load_Caller(Door, User)) {
      Menu(User, Door);
      TextZND::Put_Line("Saving updated UserRec.Bin...");
      Console::Flush();  // a job's line is seen when the job begins
      WC_Type::Save_User(User_Rec_Name, User);
      TextZND::New_Line(1);
      TextZND::Put_Line("Returning to the BBS.  Please wait...");
    } else {
      // Nobody else makes records meanwhile, so the listing, too, learns
      // which files have one from the index of FileUser\ alone.
      Locks::Lock_Type Creations;
      Locks::Lock_Creations(Creations, FileUser_Dir);
      TextZND::Put_Line("Scanning Activity.Log...");
      Console::Flush();
      Update_Activity();
      TextZND::Put_Line("Creating AllFiles.Txt...");
      Console::Flush();
      AllFiles::Generate();
    }
  } catch (...) {
    // Whatever failed, the account of this visit is not saved: a half-done
    // option must not reach the BBS.
    try {
      Report_Failure();
    } catch (...) {
    }
  }
}

}  // namespace Vantorix
