#include "door/Records.h"

#include <exception>
#include <unordered_map>

#include "lib/CharZN.h"
#include "lib/StatZN.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Locks.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace {

std::string Name_Field(const std::string& Line) {
  std::string Field = Line.substr(0, Name_Width);
  Field.resize(Name_Width, ' ');
  return Field;
}

// Columns From+1 .. To of Line (those within its length) into Out.
void Copy(Files::Reader_Type& In, const Files::Line_Type& Line, std::uint64_t From, std::uint64_t To,
          Files::Replacement_Type& Out) {
  Files::Read_Part(In, Line, From, To, [&Out](std::string_view Part) { Files::Put(Out, Part); });
}

// The line as Set_Vote writes it: without trailing blanks, TABs and NULs,
// column 28 set to Vote when it is the caller's.
void Put_Voted(Files::Reader_Type& In, const Files::Line_Type& Line, bool Callers, char Vote,
               Files::Replacement_Type& Out) {
  std::string First = Line.Head.substr(0, Entry_Width);
  if (Callers) {
    First.resize(Entry_Width, ' ');
    First[Entry_Width - 1] = Vote;
  }
  if (Line.Trimmed > static_cast<std::uint64_t>(Entry_Width)) {
    Files::Put(Out, First);
    Copy(In, Line, Entry_Width, Line.Trimmed, Out);
  } else {
    Files::Put(Out, StriZN::Trim_Right(First));
  }
  Files::Put(Out, "\r\n");
}

}  // namespace

void Find_User(const std::string& File_Name, const std::string& User_Name, bool& Record_Found,
               bool& Downloaded, char& Vote) {
  for (int Attempt = 0; Attempt < Reading_Attempts; ++Attempt) {
    Record_Found = false;
    Downloaded = false;
    Files::Reader_Type File;
    try {
      if (!Files::Open_If_There(File, FileUser_Dir + File_Name)) return;
    } catch (const Failure_Type& Failure) {
      Sysop_Log::Failed("looking up the record " + File_Name, Failure);
      return;
    }
    Record_Found = true;
    Files::Line_Type Line;
    while (Files::Next_Line(File, Line)) {
      if (Is_Callers_Line(Line.Head, User_Name)) {
        Downloaded = CharZN::Upper_Case(Column(Line.Head, 27)) == 'D';
        Vote = Column(Line.Head, 28);
        break;
      }
    }
    if (Files::Still_Current(File)) return;
  }
}

void Set_Vote(const std::string& Record_Path, const std::string& User_Name, char Vote) {
  // Held from the read to the rename, so that no other node's vote or event
  // lands in between and is lost by this rewrite.
  Locks::Lock_Type Lock;
  Locks::Lock_Record(Lock, Record_Path);
  for (;;) {
    Files::Reader_Type In;
    Files::Replacement_Type Out;
    Files::Open(In, Record_Path);
    Files::Create_Replacement(Out, Record_Path, Files::Durability_Type::AT_CLOSE);
    Files::Takes_Place_Of(Out, In, false);
    Files::Line_Type Line;
    while (Files::Next_Line(In, Line)) Put_Voted(In, Line, Is_Callers_Line(Line.Head, User_Name), Vote, Out);
    // Lock file cleared away meanwhile: another node may have rewritten the
    // record since it was read, so it is read again (this rewrite abandoned).
    if (!Locks::Still_In_Place(Lock)) continue;
    Files::Close(Out);
    return;
  }
}

namespace {

// The lock file was replaced while the record was rewritten: another node may
// have written the record meanwhile, so it is read again.
struct Read_Again_Type {};

// The events of each user, by the name field they match, in the order in
// which the users first come.
struct Users_Type {
  std::unordered_map<std::string, std::vector<Merge_Event_Type*>> By_Name;
  std::vector<std::string> Order;
};

Users_Type Users_Of(const std::vector<Merge_Event_Type*>& Events) {
  Users_Type Users;
  for (Merge_Event_Type* Event : Events) {
    auto& Same = Users.By_Name[Name_Field(Event->Entry)];
    if (Same.empty()) Users.Order.push_back(Name_Field(Event->Entry));
    Same.push_back(Event);
  }
  return Users;
}

// What the console shows for Entry merged into Line: the entry and the line's
// columns from 29 on; a long line's are read later from the old record, or
// from where Kept says they were put.
Shown_Line_Type Shown_Of(const std::string& Entry, const Files::Line_Type& Line,
                         const std::shared_ptr<Files::Reader_Type>& Long_From, const Shown_Line_Type* Kept) {
  Shown_Line_Type Shown;
  Shown.Text = StriZN::Merge(Entry, Line.Head.substr(0, Entry_Width));
  if (Kept) {
    Shown.Kept = Kept->Kept;
    Shown.Kept_At = Kept->Kept_At;
    Shown.Kept_Length = Kept->Kept_Length;
  } else if (Long_From) {
    Shown.Old = Long_From;
    Shown.Line = Line;
  } else if (Line.Length > static_cast<std::uint64_t>(Entry_Width)) {
    Shown.Text += Line.Head.substr(Entry_Width);
  }
  return Shown;
}

// A long line's columns from 29 on, put into the job's scratch file.
Shown_Line_Type Keep_Carried(Files::Reader_Type& In, const Files::Line_Type& Line, Scratch_Type& Kept) {
  Shown_Line_Type Where;
  Where.Kept = &Kept;
  Where.Kept_At = Kept.Size;
  Files::Read_Part(In, Line, Entry_Width, Line.Length, [&](std::string_view Part) { Scratch::Append(Kept, Part); });
  Where.Kept_Length = Kept.Size - Where.Kept_At;
  return Where;
}

// Copies the old record's lines to Out (when writing), each line of a user
// with events merged; Found gets those users. True when a long line of In is
// still to be shown from it.
bool Merge_Lines(const std::shared_ptr<Files::Reader_Type>& In, const Users_Type& Users,
                 Files::Replacement_Type* Out, std::unordered_map<std::string, bool>& Found, Scratch_Type* Kept) {
  bool Kept_Open = false;
  Files::Line_Type Line;
  while (Files::Next_Line(*In, Line)) {
    const std::string Key = Name_Field(Line.Head);
    const auto Same = Users.By_Name.find(Key);
    std::uint64_t Carried_From = 0;
    if (Same != Users.By_Name.end()) {
      Found[Key] = true;
      const bool Long = !Line.Whole();
      Kept_Open = Kept_Open || (Long && !Kept);
      const Shown_Line_Type Carried = Long && Kept ? Keep_Carried(*In, Line, *Kept) : Shown_Line_Type{};
      for (Merge_Event_Type* Event : Same->second)
        Event->Shown.push_back(Shown_Of(Event->Entry, Line, Long ? In : nullptr, Long && Kept ? &Carried : nullptr));
      // Every merge replaces columns 1-28, so the last entry is what stays.
      if (Out) Files::Put(*Out, Same->second.back()->Shown.back().Text.substr(0, Entry_Width));
      Carried_From = Entry_Width;
    }
    if (!Out) continue;
    Copy(*In, Line, Carried_From, Line.Length, *Out);
    Files::Put(*Out, "\r\n");
  }
  return Kept_Open;
}

// The users whose lines the record did not have: their entries are appended.
void Append_New_Users(const Users_Type& Users, const std::unordered_map<std::string, bool>& Found,
                      Files::Replacement_Type* Out) {
  for (const std::string& Key : Users.Order) {
    if (Found.count(Key) || !Out) continue;
    Files::Put(*Out, Users.By_Name.at(Key).back()->Entry);
    Files::Put(*Out, "\r\n");
  }
}

void Show_Appended(const Users_Type& Users, const std::unordered_map<std::string, bool>& Found) {
  for (const std::string& Key : Users.Order)
    if (!Found.count(Key))
      for (Merge_Event_Type* Event : Users.By_Name.at(Key)) Event->Shown.push_back({Event->Entry, nullptr, {}});
}

// One read of the record and, when it is locked, one rewrite.
bool Merge_Once(const std::string& Path, const Users_Type& Users, Locks::Lock_Type& Lock,
                const std::exception_ptr& Not_Locked, const Merge_Job_Type& Job) {
  for (const auto& [Key, Same] : Users.By_Name)
    for (Merge_Event_Type* Event : Same) Event->Shown.clear();
  // No record yet: these events start one, written whole in one rename, so
  // that no empty record is ever seen, nor left by a crash.
  auto In = std::make_shared<Files::Reader_Type>();
  bool Had_Record = false;
  try {
    Had_Record = Files::Open_If_There(*In, Path, true);
  } catch (const Name_Error_Type&) {
  }
  if (Not_Locked && !Had_Record) std::rethrow_exception(Not_Locked);
  Files::Replacement_Type Out;
  Files::Replacement_Type* Writing = Not_Locked ? nullptr : &Out;
  if (Writing) Files::Create_Replacement(Out, Path, Files::Durability_Type::DEFERRED, Job.Job);
  std::unordered_map<std::string, bool> Found;
  const bool Kept_Open = Had_Record && Merge_Lines(In, Users, Writing, Found, Job.Kept);
  Append_New_Users(Users, Found, Writing);
  // An old record's lines are shown even when it is not written; a new one is
  // shown only once written.
  if (Had_Record) Show_Appended(Users, Found);
  if (Not_Locked) std::rethrow_exception(Not_Locked);
  // Read under its lock, the old record may serve as the next work file,
  // unless a long line of it is still to be shown from it.
  if (Had_Record) Files::Takes_Place_Of(Out, *In, !Kept_Open);
  Files::Close(Out, [&](const Files::Work_File_Type& Work) {
    if (!Locks::Still_In_Place(Lock)) throw Read_Again_Type{};
    if (Job.Before_Rename) Job.Before_Rename(Work);
  });
  if (!Had_Record) Show_Appended(Users, Found);
  return Kept_Open;
}

}  // namespace

bool Merge_Entries(const std::string& File_Name, const std::vector<Merge_Event_Type*>& Events,
                   const Merge_Job_Type& Job) {
  const std::string Path = FileUser_Dir + File_Name;
  // A record that cannot be locked is not written; it is still read, so that
  // its failure shows what a failed write would have shown.
  Locks::Lock_Type Lock;
  std::exception_ptr Not_Locked;
  try {
    Locks::Lock_Record(Lock, Path);
  } catch (const Failure_Type&) {
    Not_Locked = std::current_exception();
  }
  const Users_Type Users = Users_Of(Events);
  for (;;) {
    try {
      return Merge_Once(Path, Users, Lock, Not_Locked, Job);
    } catch (const Read_Again_Type&) {
    }
  }
}

void Show(const Shown_Line_Type& Line) {
  TextZND::Put(Console::Printable(Line.Text));
  if (Line.Kept)
    Scratch::Read(*Line.Kept, Line.Kept_At, Line.Kept_Length,
                  [](std::string_view Part) { TextZND::Put(Console::Printable(std::string(Part))); });
  else if (Line.Old)
    Files::Read_Part(*Line.Old, Line.Line, Entry_Width, Line.Line.Length,
                     [](std::string_view Part) { TextZND::Put(Console::Printable(std::string(Part))); });
  TextZND::New_Line(1);
}

void Update_FileUser(const std::string& File_Name, const std::string& Entry) {
  TextZND::Put(File_Name + ":  ");
  try {
    Merge_Event_Type Event{Entry, {}};
    try {
      Merge_Entries(File_Name, {&Event});
    } catch (...) {
      // What a failed write had shown before it failed.
      for (const Shown_Line_Type& Line : Event.Shown) Show(Line);
      throw;
    }
    for (const Shown_Line_Type& Line : Event.Shown) Show(Line);
  } catch (...) {
    StatZN::Report_Exception("Vantorix.Update_FileUser", "Unknown");
    throw;
  }
}

}  // namespace Vantorix
