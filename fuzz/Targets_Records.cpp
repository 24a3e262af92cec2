// The evaluation records and what writes them: the record operations against
// a plain model of a record's lines, the activity-log scan against the form of
// the records it leaves, and the purge's one reading of Vantorix.Use against
// FileZN::Scan per name.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "door/Purge.h"
#include "door/Records.h"
#include "door/Scan.h"
#include "door/Settings.h"
#include "door/Use_List.h"
#include "fuzz/Fuzz_Support.h"
#include "fuzz/Targets.h"
#include "platform/Failures.h"
#include "lib/FileZN.h"
#include "lib/TimeZN.h"
#include "tests/support/Console_Capture.h"

namespace Fuzz_Targets {

using Fuzz_Support::Check;

namespace {

const std::string Record_Name = "FILE.ZIP";
const std::string Record_Path = "FileUser\\" + Record_Name;
const std::string Record_File = "FileUser/" + Record_Name;

// Folds a-z only, with no locale, so bytes above 127 compare as they are.
std::string Upper(std::string Text) {
  for (char& C : Text)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return Text;
}

// Trailing blanks, TABs and NULs removed.
std::string Trimmed(std::string Text) {
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t' || Text.back() == '\0'))
    Text.pop_back();
  return Text;
}

// Column counts from 1 and must not be 0. A line too short to have the column reads as blank
// there, as if it were padded.
char Column_Of(const std::string& Line, std::size_t Column) {
  return Column <= Line.size() ? Line[Column - 1] : ' ';
}

// Cuts or pads to exactly 25 columns, so a short line still compares equal to a padded entry. Case
// counts here, unlike in Callers.
std::string Name_Field(const std::string& Line) {
  std::string Field = Line.substr(0, 25);
  Field.resize(25, ' ');
  return Field;
}

// Compares without case or trailing blanks. A caller longer than 25 characters matches no line,
// since the name field could hold only part of him; an empty caller matches a line whose name
// field is blank.
bool Callers(const std::string& Line, const std::string& Caller) {
  const std::string Wanted = Trimmed(Caller);
  return Wanted.size() <= 25 && Upper(Trimmed(Line.substr(0, 25))) == Upper(Wanted);
}

std::string Joined(const std::vector<std::string>& Lines) {
  std::string Bytes;
  for (const std::string& Line : Lines) Bytes += Line + "\r\n";
  return Bytes;
}

// Recomputes the rating from the model's lines and expects Rating to return exactly the same
// double. Column 28 counts as a vote when it is Y or N in either case; an A adds to neither total.
void Check_Rating(const std::vector<std::string>& Lines, const std::string& Context) {
  int Votes = 0, Yes = 0;
  for (const std::string& Line : Lines) {
    if (Line.size() < 28) continue;
    const char Vote = Upper(Line.substr(27, 1))[0];
    Votes += Vote == 'Y' || Vote == 'N';
    Yes += Vote == 'Y';
  }
  // Votes missing up to the bias count as yes: with a bias of 10 and 4 votes, 3 of them yes, the
  // rating is (3 + 10 - 4) / 10 = 0.9. From 10 votes on it is the plain share. Bias_Count must be
  // at least 1, or a record without votes would divide by zero.
  const int Bias = Vantorix::Bias_Count;
  const double Expected = Bias <= Votes ? static_cast<double>(Yes) / Votes
                                        : static_cast<double>(Yes + Bias - Votes) / Bias;
  // Both start at values no rating can have, so a call that sets nothing fails the checks.
  double Rating_Value = -1.0;
  int Count = -1;
  Vantorix::Rating(Record_Path, Rating_Value, Count);
  Check(Count == Votes && Rating_Value == Expected, Context + ": wrong rating");
  Check(Rating_Value >= 0.0 && Rating_Value <= 1.0, Context + ": a rating outside 0..1");
}

// NAME.EXT in capitals, digits, "_" and "-": a record of that name walks
// under the same name.
bool Walk_Name(const std::string& Name) {
  // Without a dot, the whole name is the base. "FILE." is refused for its empty extension, and
  // "A.B.C" because its extension "B.C" holds a character outside Letters.
  const std::size_t Dot = Name.find('.');
  const std::string Base = Name.substr(0, Dot);
  const std::string Ext = Dot == std::string::npos ? "" : Name.substr(Dot + 1);
  const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  return !Base.empty() && Base.size() <= 8 && Ext.size() <= 3 &&
         (Dot == std::string::npos || !Ext.empty()) &&
         (Base + Ext).find_first_not_of(Letters) == std::string::npos;
}

// A name as the log can give it: no line end and no Ctrl-Z inside.
std::string Log_Text(std::string Text) {
  for (char& C : Text)
    if (C == '\n' || C == '\x1a') C = ' ';
  return Text;
}

}  // namespace

// The input's parts are the record's bytes, the caller's name and a string of choices. Lines is
// the model: each step changes it as the door should change the file, then compares the two, so
// every step starts from the result of the one before and their order matters.
void Records(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  const std::vector<std::string> Parts = Fuzz_Support::Split(Input, 3);
  const std::string& Ops = Parts[2];
  // A choice beyond the end of Ops reads as 0, so short inputs still run every step.
  auto Op = [&](std::size_t I) { return I < Ops.size() ? static_cast<unsigned char>(Ops[I]) : 0u; };
  const std::string Caller = Trimmed(Log_Text(Parts[1].substr(0, 60)));
  const char Vote = "YNA"[Op(0) % 3];
  // Gives 1 to 40, never 0, because the bias is a divisor in the rating.
  Vantorix::Bias_Count = 1 + static_cast<int>(Op(1) % 40);
  // Ops bytes 2 to 26 are the name and byte 27 picks the flags. With the blank vote column the
  // entry is always 28 columns long.
  std::string Entry = Log_Text(Ops.size() > 2 ? Ops.substr(2, 25) : "JOHN SMITH");
  Entry.resize(25, ' ');
  Entry += Op(27) % 3 == 1 ? "U  " : Op(27) % 3 == 2 ? " D " : "   ";

  std::filesystem::create_directory("FileUser");
  Fuzz_Support::Write(Record_File, Parts[0]);
  Fuzz_Support::Console_Feed_Type Console;

  // Find_User: the caller's first line.
  std::vector<std::string> Lines = Fuzz_Support::Text_Lines(Parts[0]);
  bool Found = false, Downloaded = false;
  char Stored = '?';
  Vantorix::Find_User(Record_Name, Caller, Found, Downloaded, Stored);
  Check(Found, "Find_User did not find an existing record");
  bool Expected_Download = false;
  for (const std::string& Line : Lines) {
    // Only the caller's first line decides; later lines of his are ignored. The stored vote is
    // compared only when that line carries the download flag.
    if (!Callers(Line, Caller)) continue;
    Expected_Download = Upper(std::string(1, Column_Of(Line, 27))) == "D";
    Check(!Expected_Download || Stored == Column_Of(Line, 28), "Find_User: wrong vote");
    break;
  }
  Check(Downloaded == Expected_Download, "Find_User: wrong download flag");
  Check_Rating(Lines, "record as given");

  // Set_Vote: the vote in column 28 of every line of the caller, every line
  // without its trailing blanks, nothing else changed.
  Vantorix::Set_Vote(Record_Path, Caller, Vote);
  for (std::string& Line : Lines) {
    if (Callers(Line, Caller)) {
      // The padding must come before the write to column 28, which a shorter line does not have.
      // The vote is not a blank, so the trimming below cannot remove it.
      if (Line.size() < 28) Line.resize(28, ' ');
      Line[27] = Vote;
    }
    Line = Trimmed(Line);
  }
  Check(Fuzz_Support::Read(Record_File) == Joined(Lines), "Set_Vote wrote the wrong record");
  Check_Rating(Lines, "record after a vote");

  // Update_FileUser: the entry over columns 1-28 of its user's lines, or added.
  Vantorix::Update_FileUser(Record_Name, Entry);
  bool Merged = false;
  for (std::string& Line : Lines) {
    // Every line with the same name field is merged, not just the first, and the entry is appended
    // only when none matched.
    if (Name_Field(Line) != Name_Field(Entry)) continue;
    std::string New = Line;
    if (New.size() < Entry.size()) New.resize(Entry.size(), '\0');
    // A NUL in the entry leaves the old byte, while a blank overwrites it. Merging " D " over
    // "UDY" therefore gives " D ", without the vote.
    for (std::size_t I = 0; I < Entry.size(); ++I)
      if (Entry[I] != '\0') New[I] = Entry[I];
    Line = New;
    Merged = true;
  }
  if (!Merged) Lines.push_back(Entry);
  Check(Fuzz_Support::Read(Record_File) == Joined(Lines), "Update_FileUser wrote the wrong record");

  Vantorix::Update_FileUser("NEW.ZIP", Entry);
  Check(Fuzz_Support::Read("FileUser/NEW.ZIP") == Entry + "\r\n",
        "Update_FileUser did not start a new record with the entry");
  Fuzz_Support::Check_No_Work_Files("records");
}

// The input is an activity log and, optionally, an earlier Vantorix.Log, so the scan runs both
// with and without a previous time stamp. No log content may make it raise a failure.
void Activity_Log(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  const std::vector<std::string> Parts = Fuzz_Support::Split(Input, 2);
  Fuzz_Support::Write("Activity.Log", Parts[0]);
  if (Fuzz_Support::Has_Parts(Input, 1)) Fuzz_Support::Write("Vantorix.Log", Parts[1]);
  std::filesystem::create_directory("FileUser");
  {
    Fuzz_Support::Console_Feed_Type Console;
    try {
      Vantorix::Update_Activity();
    } catch (const Failure_Type& Failure) {
      Fuzz_Support::Fail(std::string("the scan failed: ") + Failure.what());
    }
  }

  // Nothing but the log, the scan time and plain-named records.
  for (const std::string& Name : Fuzz_Support::Files_Under(".")) {
    if (Name == "Activity.Log" || Name == "Vantorix.Log") continue;
    // The 9 skipped characters are "FileUser/"; what remains must be a plain name, so a name from
    // the log cannot lead to another directory.
    Check(Name.rfind("FileUser/", 0) == 0 && Vantorix::Is_Plain_Name(Name.substr(9)),
          "the scan wrote " + Name);
  }
  const std::vector<std::string> Log_Lines =
      Fuzz_Support::Text_Lines(Fuzz_Support::Read("Vantorix.Log"));
  Check(Log_Lines.size() == 1 && Log_Lines[0].size() == 22, "Vantorix.Log is not one time stamp");
  try {
    TimeZN::Value(Log_Lines[0]);
  } catch (const Failure_Type&) {
    Fuzz_Support::Fail("Vantorix.Log holds no valid time");
  }

  // Every record line an entry of the scan: a name, one flag or none, no vote;
  // one line per user; the file and the user both named in the log.
  const std::string Log_Upper = Upper(Parts[0]);
  for (const std::string& Name : Fuzz_Support::Files_Under("FileUser")) {
    const std::string Bytes = Fuzz_Support::Read("FileUser/" + Name);
    // The file name is looked for without case and right after a "[", the user below in the exact
    // case of the log.
    Check(Log_Upper.find("[" + Upper(Name)) != std::string::npos,
          "record " + Name + ": a file the log does not name");
    std::set<std::string> Users;
    for (const std::string& Line : Fuzz_Support::Text_Lines(Bytes)) {
      std::string User = Line.substr(0, 25);
      while (!User.empty() && User.back() == ' ') User.pop_back();
      // An empty name would be found in any log; the check for an entry without a name catches
      // that case.
      Check(Parts[0].find(User) != std::string::npos,
            "record " + Name + ": a user the log does not name");
      Check(Line.size() == 28, "record " + Name + ": a line that is not a 28-column entry");
      // An all-blank line fails too, because npos is not below 25.
      Check(Line.find_first_not_of(' ', 0) < 25, "record " + Name + ": an entry without a name");
      const char Up = Line[25], Down = Line[26];
      Check((Up == ' ' || Up == 'U') && (Down == ' ' || Down == 'D') && !(Up == 'U' && Down == 'D'),
            "record " + Name + ": bad event flags");
      Check(Line[27] == ' ', "record " + Name + ": a scanned entry with a vote");
      // The insert reports false for a name field already seen. Names that differ only in case
      // count as two users.
      Check(Users.insert(Line.substr(0, 25)).second, "record " + Name + ": a user twice");
    }
    Check(Bytes == Joined(Fuzz_Support::Text_Lines(Bytes)), "record " + Name + ": not CR LF lines");
  }
  Fuzz_Support::Check_No_Work_Files("scan");
}

// The first part is the text of Vantorix.Use, the second gives up to 32 names, each cut or padded
// to 12 columns. First the two ways of searching the list are compared, then a purge is run on
// records made from the same names.
void Use_List(const std::string& Input) {
  Fuzz_Support::Fresh_Start();
  const std::vector<std::string> Parts = Fuzz_Support::Split(Input, 2);
  Fuzz_Support::Write("Vantorix.Use", Parts[0]);
  std::vector<std::string> Names;
  for (const std::string& Line : Fuzz_Support::Text_Lines(Parts[1])) {
    if (Names.size() == 32) break;
    std::string Name = Line.substr(0, 12);
    Name.resize(12, ' ');
    Names.push_back(Name);
  }

  Vantorix::Use_List_Type List;
  Vantorix::Read_Use_List("Vantorix.Use", Names, List);
  std::string Text;
  Check(Test_Support::Joined_Text_Upper("Vantorix.Use", Text), "Vantorix.Use could not be read");
  for (const std::string& Name : Names) {
    const std::int64_t Scanned = FileZN::Scan("Vantorix.Use", Name, false);
    Check(Vantorix::Scan_Result(List, Name) == Scanned,
          "the purge's reading of Vantorix.Use and FileZN::Scan disagree on \"" + Name + "\"");
    // Scan counts from 1 and gives 0 for an absent name: a match at the very start of the text is
    // index 0 here and 1 there.
    const std::size_t At = Text.find(Upper(Name));
    Check(Scanned == (At == std::string::npos ? 0 : static_cast<std::int64_t>(At) + 1),
          "FileZN::Scan did not find the first occurrence of \"" + Name + "\"");
  }

  // The purge keeps exactly the records that the list names.
  std::filesystem::create_directory("FileUser");
  std::vector<std::string> Records;
  for (const std::string& Name : Names) {
    const std::string Plain = Trimmed(Name);
    // Walk_Name limits Plain to 12 characters (8, the dot and 3), so the padding length cannot go
    // below zero. The comparison drops names that ended in a TAB or NUL, which Trimmed removes as
    // well as blanks. The Exists test then skips duplicates.
    const bool Walkable = Walk_Name(Plain) && Plain + std::string(12 - Plain.size(), ' ') == Name;
    if (!Walkable || Fuzz_Support::Exists("FileUser/" + Plain)) continue;
    Fuzz_Support::Write("FileUser/" + Plain, "SAM SYSOP                 D\r\n");
    Records.push_back(Name);
  }
  {
    Fuzz_Support::Console_Feed_Type Console;
    Vantorix::Purge();
  }
  // A list that names none of them is refused: nothing is purged.
  bool Names_One = false;
  // With FILE.ZIP and OLD.ZIP on disk and only FILE.ZIP listed, OLD.ZIP must go; with neither
  // listed, both must stay. The names stay padded to 12, the form in which the list is searched.
  for (const std::string& Name : Records) Names_One = Names_One || FileZN::Scan("Vantorix.Use", Name, false) > 0;
  for (const std::string& Name : Records) {
    const bool Kept = Fuzz_Support::Exists("FileUser/" + Trimmed(Name));
    Check(Kept == (!Names_One || FileZN::Scan("Vantorix.Use", Name, false) > 0),
          "the purge " + std::string(Kept ? "kept" : "deleted") + " \"" + Name +
              "\" against the list");
  }
}

}  // namespace Fuzz_Targets
