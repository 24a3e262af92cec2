/*
 * Maps a target's name to its entry function, so that a caller can pick a target at run time. The
 * name list and the chain of comparisons hold the same nine strings and must change together: a
 * name only in the list would make Run_Target return false.
 */
#include "fuzz/Targets.h"

namespace Fuzz_Targets {

const std::vector<std::string>& Target_Names() {
  static const std::vector<std::string> Names = {"door_sys",  "user_rec",     "makewild",
                                                 "all_files", "activity_log", "records",
                                                 "cfg",       "use_list",     "visit"};
  return Names;
}

bool Run_Target(const std::string& Name, const std::string& Input) {
  if (Name == "door_sys")
    Door_Sys(Input);
  else if (Name == "user_rec")
    User_Rec(Input);
  else if (Name == "makewild")
    MakeWild(Input);
  else if (Name == "all_files")
    All_Files(Input);
  else if (Name == "activity_log")
    Activity_Log(Input);
  else if (Name == "records")
    Records(Input);
  else if (Name == "cfg")
    Cfg(Input);
  else if (Name == "use_list")
    Use_List(Input);
  else if (Name == "visit")
    Visit(Input);
  else
    return false;
  return true;
}

}  // namespace Fuzz_Targets
