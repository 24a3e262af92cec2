#include "door/Unevaluated.h"

#include "door/Driver.h"
#include "door/Records.h"
#include "lib/CharZN.h"
#include "lib/ConsZND.h"
#include "lib/DiskZND.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Files.h"

namespace Vantorix {

namespace {

const std::string Hint = "Press any key to discontinue unevaluated downloaded files search.";

// The caller downloaded the file and has not voted on it yet.
bool Is_Unevaluated(const std::string& Line, const std::string& Caller_Name) {
  if (!Is_Callers_Line(Line, Caller_Name)) return false;
  if (CharZN::Upper_Case(Column(Line, 27)) != 'D') return false;
  const char Vote = CharZN::Upper_Case(Column(Line, 28));
  return Vote != 'Y' && Vote != 'N' && Vote != 'A';
}

// Lists the record once for each line that shows the caller's download
// unevaluated; true when it listed it.
bool List_Record(const std::string& Record_Name, const std::string& Caller_Name) {
  int Lines = 0;
  for (int Attempt = 0; Attempt < Reading_Attempts; ++Attempt) {
    Lines = 0;
    Files::Reader_Type File;
    // A record purged by another node meanwhile holds nothing to list.
    if (!Files::Open_If_There(File, FileUser_Dir + StriZN::Trim_Right(Record_Name))) return false;
    Files::Line_Type Line;
    while (Files::Next_Line(File, Line))
      if (Is_Unevaluated(Line.Head, Caller_Name)) ++Lines;
    if (Files::Still_Current(File)) break;
  }
  for (int Shown = 0; Shown < Lines; ++Shown) {
    TextZND::New_Line(1);
    TextZND::Put_Line(Record_Name);
    TextZND::Put_Line(Hint);
  }
  return Lines > 0;
}

}  // namespace

void List_Unevaluated(const std::string& Caller_Name, std::string& Selected_File) {
  bool Found = false;
  TextZND::Put_Line(Hint);
  Console::Flush();  // a job's line is seen when the job begins
  Selected_File = std::string(12, '\0');

  DiskZND::Find_State_Type State;
  DiskZND::File_Info_Type Info;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Find_First(FileUser_Dir + "*.*", State, Info, Error);
  // The key is polled, not taken, so it is still there for the next prompt.
  while (Error == DOS_Error_Type::OK && !Console::Key_Waiting()) {
    if (Console::Caller_Gone()) throw Caller_Gone_Type{};
    TextZND::Put(".");
    if (List_Record(Info.Name, Caller_Name)) {
      Found = true;
      Selected_File = Info.Name;
    }
    DiskZND::Find_Next(State, Info, Error);
  }

  TextZND::New_Line(1);
  if (!Found) {
    TextZND::Put_Line("No unevaluated downloaded files found.");
    TextZND::Put_Line("Perhaps your more recent downloads have not been");
    TextZND::Put_Line("scanned in from the activity log and recorded yet.");
    TextZND::Put_Line("Please try again tomorrow.");
  } else {
    TextZND::Put_Line("Select option 3 to evaluate one of these files.");
  }
  TextZND::New_Line(1);
  ConsZND::Pause("Please press ENTER to continue...");
}

}  // namespace Vantorix
