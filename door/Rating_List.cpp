#include "door/Rating_List.h"

#include <string>

#include "door/Driver.h"
#include "door/Records.h"
#include "lib/ConsZND.h"
#include "lib/DiskZND.h"
#include "platform/Failures.h"
#include "lib/FloaZND.h"
#include "lib/StatZN.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Locks.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace {

const std::string Header = "Rating    Count    Filename";
const std::string Pause_Prompt = "Please press ENTER to continue...";

// One line of the unsorted list: rating, count and name in fixed columns, so
// that a descending sort of whole lines ranks by rating, then by count.
void Write_Entry(Files::Writer_Type& List, double Rating_Value, int Count,
                 const std::string& Name) {
  FloaZND::Put(List.Out, Rating_Value, 1, 5, 0);
  Files::Put_Line(List, StriZN::Image(Count, 6, 10, false, true) + "   " + Name + "   ");
}

// Rates every record of the walk into List, a full stop on the console for each.
void Rate_Records(Files::Writer_Type& List) {
  DiskZND::Find_State_Type State;
  DiskZND::File_Info_Type Info;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Find_First(FileUser_Dir + "*.*", State, Info, Error);
  while (Error == DOS_Error_Type::OK) {
    // A caller gone lets the walk lock go at once: other nodes wait on it.
    if (Console::Caller_Gone()) throw Caller_Gone_Type{};
    double Rating_Value = 1.0;
    int Count = 0;
    // A record purged by another node meanwhile is no more on the list.
    if (Rating_If_Record(FileUser_Dir + StriZN::Trim_Right(Info.Name), Rating_Value, Count) && Count > 0)
      Write_Entry(List, Rating_Value, Count, Info.Name);
    TextZND::Put(".");
    DiskZND::Find_Next(State, Info, Error);
  }
}

}  // namespace

void Resort() {
  TextZND::Put_Line("Creating " + Tmp_Name + "...");
  Console::Flush();  // a job's line is seen when the job begins
  // A purge on another node must not delete records under this walk, nor
  // another resort here share Vantorix.Tmp with it.
  Locks::Lock_Type Walk;
  Locks::Lock_Walk(Walk, FileUser_Dir);
  // Creating and truncating an existing file are one service here, so there
  // is no second way to try before giving up.
  Files::Writer_Type List;
  try {
    Files::Create(List, Tmp_Name);
  } catch (const Failure_Type& Failure) {
    Sysop_Log::Failed("the resort", Failure);
    Locks::Release(Walk);  // not held while the warning waits for the caller
    StatZN::Warn("Unable to create " + Tmp_Name + "!");
    return;
  }
  Rate_Records(List);
  Files::Close(List);
  TextZND::New_Line(1);

  TextZND::Put("Reverse sorting by evaluation...");
  TextZND::Put_Line(Dos_Error::Image(DiskZND::Sort_File(Tmp_Name, Txt_Name, 1)));

  TextZND::Put("Deleting " + Tmp_Name + "...");
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Delete(Tmp_Name, Error);
  TextZND::Put_Line(DiskZND::Image(Error));
}

void List_By_Rating(int Page_Length) {
  Files::Reader_Type List;
  try {
    Files::Open(List, Txt_Name);
  } catch (const Name_Error_Type&) {
    Resort();
    Files::Open(List, Txt_Name);
  }
  // A page length of 0 (or less) lists without paging: the whole list, then one pause.
  int On_Page = 0;
  TextZND::Put_Line(Header);
  Files::Line_Type Line;
  while (Files::Next_Line(List, Line)) {
    Files::Read_Part(List, Line, 0, Line.Length,
                     [](std::string_view Part) { TextZND::Put(Console::Printable(std::string(Part))); });
    TextZND::New_Line(1);
    ++On_Page;
    if (On_Page == Page_Length) {
      On_Page = 0;
      ConsZND::Pause(Pause_Prompt);
      TextZND::Put_Line(Header);
    }
  }
  Files::Close(List);
  if (On_Page == 0) return;
  while (Page_Length > 0 && On_Page < Page_Length) {
    TextZND::New_Line(1);
    ++On_Page;
  }
  ConsZND::Pause(Pause_Prompt);
}

}  // namespace Vantorix
