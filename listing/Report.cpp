#include "listing/Report.h"

#include "bbsdata/Product.h"
#include "bbsdata/WC_File_Database.h"
#include "bbsdata/WC_Type.h"
#include "lib/DiskZND.h"
#include "lib/StriZN.h"
#include "lib/TimeZN.h"
#include "listing/AllFiles.h"
#include "listing/Extract.h"
#include "platform/Console.h"
#include "platform/Dos_Error.h"
#include "platform/Failures.h"
#include "platform/Files.h"

namespace AllFiles {

namespace {

const std::string Indent = "     ";
constexpr std::size_t First_Part = 70;  // work-file columns on a file's first line
const std::string Frame = Indent + std::string(First_Part, '=');  // as wide as a file's first line

// The board's name and telephone come from MakeWild.Dat: a control byte in
// them (a line end, an ESC) is a blank, as in every text field of the listing.
void Write_Heading(Files::Replacement_Type& Report, const std::string& BBS_Name,
                   const std::string& Telephone) {
  const std::string Time = TimeZN::Image(TimeZN::Clock_Now()).substr(0, 16);
  Files::Put_Line(Report, Indent + "AllFiles.Txt generated at time " + Time + " for the");
  Files::Put_Line(Report, Indent + Console::Printable(BBS_Name) +
                              (Telephone.empty() ? "" : " at " + Console::Printable(Telephone)) + " using");
  Files::Put_Line(Report, Indent + Vantorix::Banner + ".");
  Files::Put_Line(Report, "");
}

// Copies one sorted work file, each line split into two.
void Copy_Area_Files(Files::Replacement_Type& Report, const std::string& Work_Name) {
  Files::Reader_Type Work;
  Files::Open(Work, Work_Name);
  while (!Files::End_Of_File(Work)) {
    const std::string Line = Files::Get_Line(Work);
    Files::Put_Line(Report, Indent + Line.substr(0, First_Part));
    Files::Put_Line(Report, "    " + (Line.size() > First_Part ? Line.substr(First_Part) : ""));
  }
}

void Write_Area(Files::Replacement_Type& Report, int Area, bool Have_Names,
                Files::Record_File_Type& Names) {
  const std::string Digits = StriZN::Image(Area, 5, 10, false, true);
  Files::Put_Line(Report, Frame);
  Files::Put(Report, Indent + "File Area " + Digits + ":  ");
  if (Have_Names) {
    const WC_Type::Byte_Array Record = Files::Read_Record(Names);
    const WC_Type::Field_Place_Type& Name = WC_Type::Area_Field::Area_Name;
    WC_Type::Put_Line(Report.Out, WC_Type::Slice(Record, Name.Offset, Name.Width), true);
  } else {
    Files::Put_Line(Report, "");
  }
  Files::Put_Line(Report, Frame);
  Files::Put_Line(Report, Indent + "Filename     Rating  Count Size       $ Cost Uploader");
  Files::Put_Line(
      Report, Indent + "------------ ------- ----- ---------- ------ -------------------------");
  Files::Put_Line(Report, "");
  const std::string Work_Name = Work_File_Name(Area, ".Txt");
  Copy_Area_Files(Report, Work_Name);
  Console::Std_Put("Deleting " + Work_Name + "...");
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Delete(Work_Name, Error);
  Console::Std_Put_Line(DiskZND::Image(Error));
}

}  // namespace

void Write_Report(int Area_Count, const std::string& BBS_Name, const std::string& Telephone) {
  if (Area_Count < 1 || Area_Count > 32767)
    throw Range_Error_Type("AllFiles.Write_Report: area count " + std::to_string(Area_Count));
  // A replacement: a report that fails or is killed halfway leaves the last
  // complete AllFiles.Txt, which a board may be publishing.
  Files::Replacement_Type Report;
  Files::Record_File_Type Names;
  bool Have_Names = false;
  Files::Create_Replacement(Report, Report_Name, Files::Durability_Type::AT_CLOSE);
  Write_Heading(Report, BBS_Name, Telephone);
  try {
    Files::Open_Records(Names, WC_Type::File_Area_Name, WC_Type::File_Area_Record_Size);
    Have_Names = true;
  } catch (...) {
    Console::Std_Put_Line("FileArea.Dat is not in the working directory.");
    Console::Std_Put_Line("File area names will not be included in AllFiles.Txt.");
  }
  for (int Area = 1; Area <= Area_Count; ++Area) {
    Stop_If_Asked();
    Write_Area(Report, Area, Have_Names, Names);
  }
  Files::Close(Report);
}

}  // namespace AllFiles
