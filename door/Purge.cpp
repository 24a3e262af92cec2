#include "door/Purge.h"

#include <exception>
#include <string>
#include <vector>

#include "bbsdata/WC_Type.h"
#include "door/Driver.h"
#include "door/Use_List.h"
#include "lib/ConsZND.h"
#include "lib/DiskZND.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Locks.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace {

// The walk's names, blank-padded to 12. The listing is taken when the walk
// starts, so collecting it first changes nothing in what the purge sees.
std::vector<std::string> Record_Names() {
  std::vector<std::string> Names;
  DiskZND::Find_State_Type State;
  DiskZND::File_Info_Type Info;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Find_First(FileUser_Dir + "*.*", State, Info, Error);
  while (Error == DOS_Error_Type::OK) {
    Names.push_back(Info.Name);
    DiskZND::Find_Next(State, Info, Error);
  }
  return Names;
}

}  // namespace

bool Caller_Is_Sysop(const DoorZND::Door_Sys_Type& Door) {
  try {
    WC_Type::WC_MakeWild_Type Config;
    WC_Type::Load_MakeWild(Config);
    const std::string Sysop = StriZN::Upper_Case(
        StriZN::Trim_Right(WC_Type::Convert_Text(Config.SysopName)));
    // A board without a SysOp's name has nobody to grant the purge to.
    return !Sysop.empty() && Sysop == StriZN::Upper_Case(StriZN::Trim_Right(Door.Name_Full));
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// How far a purge came, for the SysOp's log.
struct Tally_Type {
  int Kept = 0;
  int Purged = 0;
};

void Note_End(const Tally_Type& Tally, const std::string& How) {
  Sysop_Log::Note("purge: " + std::to_string(Tally.Kept) + " records kept, " + std::to_string(Tally.Purged) +
                  " purged; " + How);
}

// A list that names none of the records is the wrong file (empty, garbage,
// cut short): it would purge them all.
bool Names_None(const std::vector<std::string>& Names, const Use_List_Type& List) {
  return !Names.empty() && List.Complete && List.Found.empty();
}

// Deletes the record under its lock, so not in the middle of a vote or an
// event being merged into it; OK, or why not (a record that cannot be locked
// is not deleted).
DOS_Error_Type Delete_Record(const std::string& Name) {
  DOS_Error_Type Error = DOS_Error_Type::OK;
  try {
    Locks::Lock_Type Record;
    Locks::Lock_Record(Record, FileUser_Dir + Name);
    // Taken again when the lock file was cleared away meanwhile.
    while (!Locks::Still_In_Place(Record)) {
    }
    DiskZND::Delete(FileUser_Dir + Name, Error);
    // Gone already (another node's purge): there is nothing left to purge.
    if (Error == DOS_Error_Type::FILE_NOT_FOUND) Error = DOS_Error_Type::OK;
  } catch (const Failure_Type& Failure) {
    Sysop_Log::Failed("purging " + Name, Failure);
    Error = Failures::Literal_Of(Failure, DOS_Error_Type::ACCESS_DENIED);
  }
  return Error;
}

// The record Name (padded to 12) kept or purged, its line shown; "" to go
// on, or how the purge ends here.
std::string Purge_One(const std::string& Name, const Use_List_Type& List, Tally_Type& Tally) {
  TextZND::Put(Name);
  const std::int64_t Position = Scan_Result(List, Name);
  if (Position > 0) {
    TextZND::Put_Line(" found and kept.");
    ++Tally.Kept;
    return "";
  }
  if (Position < 0) {
    TextZND::Put_Line(" error.  Scanning problem with " + Use_Name + ".");
    return "ended: " + Use_Name + " could not be read";
  }
  const std::string Record = StriZN::Trim_Right(Name);
  const DOS_Error_Type Error = Delete_Record(Record);
  if (Error != DOS_Error_Type::OK) {
    TextZND::Put_Line(DiskZND::Image(Error));
    return "ended at " + Record + ": " + DiskZND::Image(Error);
  }
  TextZND::Put_Line(" purged.");
  Sysop_Log::Note("purge: " + Record + " purged");
  ++Tally.Purged;
  return "";
}

}  // namespace

void Purge() {
  if (!DiskZND::File_Exists(Use_Name)) {
    TextZND::Put_Line(Use_Name + " file is missing.");
    ConsZND::Pause("Please press ENTER to continue...");
    return;
  }
  // Two purges, or a purge and a resort, over one shared FileUser\ never walk
  // the records at the same time.
  Locks::Lock_Type Walk;
  Locks::Lock_Walk(Walk, FileUser_Dir);
  const std::vector<std::string> Names = Record_Names();
  TextZND::Put_Line("Press any key to discontinue purge of obsolete file records.");
  Console::Flush();  // a job's line is seen when the job begins
  // The list is read once, for every record.
  Use_List_Type List;
  if (!Names.empty()) Read_Use_List(Use_Name, Names, List);
  if (Names_None(Names, List)) {
    TextZND::Put_Line(Use_Name + " names none of the records; nothing purged.");
    Sysop_Log::Note("purge refused: " + Use_Name + " names none of the " + std::to_string(Names.size()) +
                    " records");
    ConsZND::Pause("Please press ENTER to continue...");
    return;
  }
  Tally_Type Tally;
  for (const std::string& Name : Names) {
    if (Console::Key_Waiting()) return Note_End(Tally, "stopped by a key");
    if (Console::Caller_Gone()) {
      Note_End(Tally, "stopped: the caller is gone");
      throw Caller_Gone_Type{};
    }
    const std::string Ended = Purge_One(Name, List, Tally);
    if (!Ended.empty()) return Note_End(Tally, Ended);
  }
  Note_End(Tally, "completed");
}

}  // namespace Vantorix
