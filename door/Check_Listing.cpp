// The listing's files as `vantorix --check` tells them: whether AllFiles.Txt
// can be made from them, and of what.
#include <exception>
#include <string>

#include "bbsdata/WC_File_Database.h"
#include "bbsdata/WC_Type.h"
#include "door/Check_Parts.h"
#include "lib/StriZN.h"
#include "listing/Extract.h"
#include "listing/Report.h"
#include "platform/Failures.h"
#include "platform/Files.h"

namespace Vantorix::Check_Parts {

namespace {

const std::string MakeWild_Name = "MakeWild.Dat";
// One length byte and up to 30 characters, which is why Check_Area_Names accepts a first byte of
// 30 and refuses 31.
constexpr std::size_t Area_Name_Width = 31;  // a text field at the start of each record

// A text field as the listing turns it into text; false when it cannot be.
bool Text_Of(const WC_Type::Byte_Array& Field, std::string& Text) {
  // The conversion throws when the field cannot be text; here that becomes false, and Text keeps
  // its old value. A field of blanks succeeds with an empty text, which callers must test for
  // themselves.
  try {
    Text = StriZN::Trim_Right(WC_Type::Convert_Text(Field));
    return true;
  } catch (const Failure_Type&) {
    return false;
  }
}

// Checks the board's configuration and passes its number of file areas on to the two checks that
// follow.
void Check_MakeWild(Findings_Type& Findings) {
  // Shared ending for the cases where no configuration can be used. It returns nothing, so "return
  // Fails(...)" reports and leaves in one step, with Area_Count not set.
  const auto Fails = [&](const std::string& Text) {
    Tell(Findings, MakeWild_Name, Verdict_Type::FAILURE,
         Text + ": the listing cannot be made, and option 6 is refused to everybody");
  };
  std::uint64_t Size = 0;
  try {
    if (!Size_Of(MakeWild_Name, Size)) return Fails("none");
  } catch (const Failure_Type& Failure) {
    return Fails("cannot be read (" + Why(Failure) + ")");
  }
  const std::string Sized = Count_Of(static_cast<long>(Size), "byte", "bytes");
  const std::size_t Record = WC_Type::MakeWild_Record_Size;
  // A short file is refused before loading, so the line can name both sizes. A longer one is
  // accepted: were the record 100 bytes, a file of 130 would be told as a record and 30 more.
  if (Size < Record) return Fails(Sized + ", shorter than its record of " + std::to_string(Record));
  WC_Type::WC_MakeWild_Type Config;
  try {
    WC_Type::Load_MakeWild(Config);
  } catch (const std::exception& Failure) {
    return Fails(Sized + " that do not load (" + Failure.what() + ")");
  }
  std::string Board, Phone, Sysop;
  if (!Text_Of(Config.BBSName, Board) || !Text_Of(Config.Phone, Phone))
    return Fails(Sized + "; its BBSName or Phone is no text of its field");
  std::string Text = (Size == Record ? Sized + ", one record"
                                     : Sized + ", a record and " + std::to_string(Size - Record) + " more, not read") +
                     ": the board \"" + Board + "\"" + (Phone.empty() ? "" : " at " + Phone) + ", " +
                     Count_Of(Config.MaxFileAreas, "file area", "file areas");
  // The board's name and phone are still told, but a count below 1 is not stored in Findings.
  if (Config.MaxFileAreas < 1) {
    Tell(Findings, MakeWild_Name, Verdict_Type::FAILURE, Text + ": the listing needs one at least");
    return;
  }
  // Stored before the SysOp's name is looked at, because a missing name closes option 6 and does
  // not keep the listing from being made.
  Findings.Area_Count = Config.MaxFileAreas;
  // A name that cannot be converted and one that is blank come to the same thing: nobody can match
  // it.
  if (!Text_Of(Config.SysopName, Sysop) || Sysop.empty()) {
    Tell(Findings, MakeWild_Name, Verdict_Type::WARNING, Text + "; no SysOp name: option 6 is refused to everybody");
    return;
  }
  Tell(Findings, MakeWild_Name, Verdict_Type::GOOD, Text + "; option 6 is " + Sysop + "'s");
}

// The listing's own pass over the file database.
void Check_File_Database(Findings_Type& Findings) {
  // Checks from the outside in: the file is there, its size is a whole number of records, and then
  // its records index cleanly for the board's areas.
  const std::string& Name = WC_Type::All_Files_Name;
  const std::size_t Record = WC_Type::File_Entry_Record_Size;
  std::uint64_t Size = 0;
  try {
    if (!Size_Of(Name, Size)) {
      Tell(Findings, Name, Verdict_Type::FAILURE, "none: the listing cannot be made");
      return;
    }
  } catch (const Failure_Type& Failure) {
    Tell(Findings, Name, Verdict_Type::FAILURE, "cannot be read (" + Why(Failure) + "): the listing cannot be made");
    return;
  }
  std::string Text =
      Count_Of(static_cast<long>(Size / Record), "record", "records") + " of " + std::to_string(Record) + " bytes";
  // Records have a fixed size, so a remainder means that the last one is incomplete. With records
  // of 100 bytes, 250 bytes would be 2 records and 50 bytes more. The indexing is then skipped.
  if (Size % Record != 0) {
    Tell(Findings, Name, Verdict_Type::FAILURE,
         Text + " and " + Count_Of(static_cast<long>(Size % Record), "byte", "bytes") +
             " more, a record cut short: the listing cannot be finished");
    return;
  }
  // Good rather than an error, since the line for MakeWild.Dat has already told why the areas are
  // unknown.
  if (Findings.Area_Count < 1) {
    Tell(Findings, Name, Verdict_Type::GOOD, Text + "; without the areas of MakeWild.Dat nothing is listed");
    return;
  }
  AllFiles::File_Index_Type Index;
  try {
    AllFiles::Index_Files(Findings.Area_Count, Index);
  } catch (const Failure_Type& Failure) {
    Tell(Findings, Name, Verdict_Type::FAILURE, Text + " that cannot be read (" + Why(Failure) + ")");
    return;
  }
  // Adds up the lists of all areas. The sum can be lower than the number of records in the file,
  // as the line tells the two apart.
  std::size_t Listed = 0;
  for (const auto& Area : Index.Records) Listed += Area.size();
  // A broken read is judged first, because an index that stops early says nothing certain about
  // the areas. After that, a Failed_Area within the board's range names the area at fault; a
  // number above Area_Count means that no area failed.
  if (Index.Read_Failure) {
    Tell(Findings, Name, Verdict_Type::FAILURE,
         Text + " that cannot be read to the end: the listing cannot be finished");
  } else if (Index.Failed_Area <= Findings.Area_Count) {
    Tell(Findings, Name, Verdict_Type::FAILURE,
         Text + "; a listed record of area " + std::to_string(Index.Failed_Area) +
             " holds a field the listing cannot write (a text longer than its field, a byte above 127 in the name, "
             "an area number above 32767): the listing cannot be finished");
  } else {
    Tell(Findings, Name, Verdict_Type::GOOD,
         Text + ", " + std::to_string(Listed) + " of them listed in the board's areas: the listing rates each");
  }
}

// The area names, read as the report reads them; the report needs one per area.
void Check_Area_Names(Findings_Type& Findings) {
  // No file at all is good, since the areas then go unnamed, but a file that is there must have a
  // usable name for every area of the board.
  const std::string& Name = WC_Type::File_Area_Name;
  const std::size_t Record = WC_Type::File_Area_Record_Size;
  std::uint64_t Size = 0;
  try {
    if (!Size_Of(Name, Size)) {
      Tell(Findings, Name, Verdict_Type::GOOD, "none: the listing's areas get no names");
      return;
    }
  } catch (const Failure_Type& Failure) {
    Tell(Findings, Name, Verdict_Type::WARNING,
         "cannot be read (" + Why(Failure) + "): the listing's areas get no names");
    return;
  }
  const long Records = static_cast<long>(Size / Record);
  std::string Text = Count_Of(Records, "record", "records") + " of " + std::to_string(Record) + " bytes";
  if (Size % Record != 0) Text += " and " + Count_Of(static_cast<long>(Size % Record), "byte", "bytes") + " more";
  if (Findings.Area_Count < 1) {
    Tell(Findings, Name, Verdict_Type::GOOD, Text);
    return;
  }
  // Checked before the loop, which reads one record per area and would otherwise run past the end.
  // Records beyond the board's areas do no harm and are not read.
  if (Records < Findings.Area_Count) {
    Tell(Findings, Name, Verdict_Type::FAILURE,
         Text + ", fewer than the board's " + Count_Of(Findings.Area_Count, "area", "areas") +
             ": the listing cannot be finished");
    return;
  }
  // Declared outside the try block because its value after the loop is the result: the number of
  // the first area with a bad name, or Area_Count + 1 when all names passed. With 5 areas, 6 means
  // success and 3 means that the third name was refused.
  int Area = 1;
  try {
    Files::Record_File_Type File;
    Files::Open_Records(File, Name, Record);
    for (; Area <= Findings.Area_Count; ++Area)
      if (Files::Read_Record(File)[0] > Area_Name_Width - 1) break;
    Files::Close(File);
  } catch (const Failure_Type& Failure) {
    Tell(Findings, Name, Verdict_Type::FAILURE, Text + " that cannot be read (" + Why(Failure) + ")");
    return;
  }
  if (Area <= Findings.Area_Count) {
    Tell(Findings, Name, Verdict_Type::FAILURE,
         Text + "; the name of area " + std::to_string(Area) +
             " is no text of its field: the listing cannot be finished");
    return;
  }
  // Odd bytes after the last whole record give a warning and no failure, as the names the board
  // needs were all read.
  Tell(Findings, Name, Size % Record == 0 ? Verdict_Type::GOOD : Verdict_Type::WARNING,
       Text + ": the names of the board's " + Count_Of(Findings.Area_Count, "area", "areas"));
}

}  // namespace

// Check_MakeWild must come first: it sets Area_Count, without which the other two check little
// more than file sizes.
void Check_Listing(Findings_Type& Findings) {
  Check_MakeWild(Findings);
  Check_File_Database(Findings);
  Check_Area_Names(Findings);
}

}  // namespace Vantorix::Check_Parts
