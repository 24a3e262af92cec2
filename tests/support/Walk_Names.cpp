/*
 * Find_First and Find_Next share State and refill Info and Error, so each name is copied out
 * before the next search; a first search that fails gives an empty list.
 */
#include "tests/support/Walk_Names.h"

#include "lib/DiskZND.h"

namespace Test_Support {

std::vector<std::string> Walk_Names(const std::string& Template, DOS_Error_Type& Error) {
  std::vector<std::string> Names;
  DiskZND::Find_State_Type State;
  DiskZND::File_Info_Type Info;
  DiskZND::Find_First(Template, State, Info, Error);
  while (Error == DOS_Error_Type::OK) {
    Names.push_back(Info.Name);
    DiskZND::Find_Next(State, Info, Error);
  }
  return Names;
}

std::vector<std::string> Record_Walk() {
  DOS_Error_Type Error = DOS_Error_Type::OK;
  return Walk_Names("FileUser\\*.*", Error);
}

}  // namespace Test_Support
