#include "door/Records.h"

#include <vector>

#include "door/Driver.h"
#include "door/Settings.h"
#include "lib/CharZN.h"
#include "lib/Failures.h"
#include "lib/StatZN.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Files.h"
#include "platform/Locks.h"
#include "platform/Work_Files.h"

namespace Vantorix {

namespace {

std::vector<std::string> Read_Lines(const std::string& Path) {
  Files::Text_File_Type File;
  Files::Open(File, Path);
  std::vector<std::string> Lines;
  try {
    while (!Files::End_Of_File(File)) Lines.push_back(Files::Get_Line(File));
  } catch (...) {
    Files::Close(File);
    throw;
  }
  Files::Close(File);
  return Lines;
}

std::string Name_Field(const std::string& Line) {
  std::string Field = Line.substr(0, Name_Width);
  Field.resize(Name_Width, ' ');
  return Field;
}

}  // namespace

bool Is_Plain_Name(const std::string& Name) {
  // A leading dot also covers "." and "..": no DOS name starts with one, and
  // the lock and work files that share the record directory all do.
  if (Name.empty() || Name.size() > 12 || Name[0] == '.') return false;
  for (unsigned char C : Name)
    if (C == '\\' || C == '/' || C == ':' || C < 32 || C == 127) return false;
  return true;
}

char Column(const std::string& Line, int Column) {
  return Column >= 1 && static_cast<std::size_t>(Column) <= Line.size() ? Line[Column - 1] : ' ';
}

bool Is_Callers_Line(const std::string& Line, const std::string& Caller) {
  std::string Wanted = StriZN::Trim_Right(Caller);
  if (Wanted.size() > static_cast<std::size_t>(Name_Width)) return false;
  return StriZN::Upper_Case(StriZN::Trim_Right(Line.substr(0, Name_Width))) ==
         StriZN::Upper_Case(Wanted);
}

void Find_User(const std::string& File_Name, const std::string& User_Name, bool& Record_Found,
               bool& Downloaded, char& Vote) {
  Record_Found = false;
  Downloaded = false;
  Files::Text_File_Type File;
  try {
    Files::Open(File, FileUser_Dir + File_Name);
  } catch (...) {
    return;
  }
  Record_Found = true;
  try {
    while (!Files::End_Of_File(File)) {
      std::string Line = Files::Get_Line(File);
      if (Is_Callers_Line(Line, User_Name)) {
        Downloaded = CharZN::Upper_Case(Column(Line, 27)) == 'D';
        Vote = Column(Line, 28);
        break;
      }
    }
  } catch (...) {
    Files::Close(File);
    throw;
  }
  Files::Close(File);
}

void Set_Vote(const std::string& Record_Path, const std::string& User_Name, char Vote) {
  // Held from the read to the rename, so that no other node's vote or event
  // lands in between and is lost by this rewrite.
  Locks::Lock_Type Lock;
  Locks::Lock_Record(Lock, Record_Path);
  std::string Content;
  for (std::string Line : Read_Lines(Record_Path)) {
    if (Is_Callers_Line(Line, User_Name)) {
      if (Line.size() < static_cast<std::size_t>(Entry_Width)) Line.resize(Entry_Width, ' ');
      Line[Entry_Width - 1] = Vote;
    }
    Content += StriZN::Trim_Right(Line) + "\r\n";
  }
  Work_Files::Replace_Text(Record_Path, Content, true);
}

void Rating(const std::string& Record_Path, double& Rating_Value, int& Count) {
  int Votes = 0;
  int Yes = 0;
  for (const std::string& Line : Read_Lines(Record_Path)) {
    if (Line.size() < static_cast<std::size_t>(Entry_Width)) continue;
    char Vote = CharZN::Upper_Case(Line[Entry_Width - 1]);
    if (Vote != 'Y' && Vote != 'N') continue;
    if (Votes == 32767) throw Range_Error_Type("more than 32767 votes in " + Record_Path);
    ++Votes;
    if (Vote == 'Y') ++Yes;
  }
  if (Bias_Count <= Votes)
    Rating_Value = static_cast<double>(Yes) / Votes;
  else
    Rating_Value = static_cast<double>(Yes + (Bias_Count - Votes)) / Bias_Count;
  Count = Votes;
}

void Update_FileUser(const std::string& File_Name, const std::string& Entry) {
  TextZND::Put(File_Name + ":  ");
  try {
    const std::string Path = FileUser_Dir + File_Name;
    Locks::Lock_Type Lock;
    Locks::Lock_Record(Lock, Path);
    std::vector<std::string> Lines;
    try {
      Lines = Read_Lines(Path);
    } catch (const Name_Error_Type&) {
      // No record yet: this event starts one. It is written before the entry
      // is shown, so a missing FileUser\ fails before any entry is shown, and
      // no empty record is ever seen, nor left by a crash.
      Work_Files::Replace_Text(Path, Entry + "\r\n", false);
      TextZND::Put_Line(Entry);
      return;
    }
    const std::string Key = Name_Field(Entry);
    std::string Content;
    bool Found = false;
    for (const std::string& Line : Lines) {
      if (Name_Field(Line) == Key) {
        std::string Merged = StriZN::Merge(Entry, Line);
        Content += Merged + "\r\n";
        TextZND::Put_Line(Merged);
        Found = true;
      } else {
        Content += Line + "\r\n";
      }
    }
    if (!Found) {
      Content += Entry + "\r\n";
      TextZND::Put_Line(Entry);
    }
    Work_Files::Replace_Text(Path, Content, false);
  } catch (...) {
    StatZN::Report_Exception("Vantorix.Update_FileUser", "Unknown");
    throw;
  }
}

}  // namespace Vantorix
