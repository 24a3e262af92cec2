#include "listing/Extract.h"

#include <algorithm>

#include "bbsdata/Coding.h"
#include "bbsdata/Eval_Record.h"
#include "bbsdata/WC_File_Database.h"
#include "bbsdata/WC_Type.h"
#include "lib/DiskZND.h"
#include "lib/FloaZND.h"
#include "lib/InteZND.h"
#include "lib/StriZN.h"
#include "platform/Console.h"
#include "platform/Dos_Error.h"
#include "platform/Failures.h"
#include "platform/Files.h"

namespace AllFiles {

namespace {

namespace Field = WC_Type::Entry_Field;
using WC_Type::All_Files_Name;
constexpr std::size_t Entry_Size = WC_Type::File_Entry_Record_Size;

// Records read per call during the indexing pass: 80 KB a read, so that a
// large database costs few calls and little memory.
constexpr std::size_t Block_Records = 256;

// The work files sort by their text from the rating's column on.
constexpr int Sort_Column = 13;

using Bytes_Type = std::vector<std::uint8_t>;

bool Is_Listed(const std::uint8_t* Record) { return Record[Field::Status.Offset] == WC_Type::Listed_Status; }

// The Area field cannot be converted: every area's pass fails on this record.
bool Area_Is_Bad(const std::uint8_t* Record) { return Record[Field::Area.Offset + 1] >= 128; }

int Area_Of(const std::uint8_t* Record) {
  return Record[Field::Area.Offset] + 256 * Record[Field::Area.Offset + 1];
}

bool Length_Too_Long(const std::uint8_t* Record, const WC_Type::Field_Place_Type& Text) {
  return Record[Text.Offset] > Text.Width - 1;
}

// The record's own area pass fails on it: a text field longer than its
// capacity, or a file name that does not convert to text.
bool Fails_In_Its_Area(const std::uint8_t* Record) {
  if (Length_Too_Long(Record, Field::Filename) || Length_Too_Long(Record, Field::Uploader) ||
      Length_Too_Long(Record, Field::Description))
    return true;
  const std::uint8_t* Name = Record + Field::Filename.Offset;
  return std::any_of(Name + 1, Name + 1 + Name[0], [](std::uint8_t C) { return C >= 128; });
}

// The file's rating from its evaluation record; a file without record, or
// whose name could not name one safely, rates as a file without votes.
void Rate(const std::string& Name, double& Rating_Value, int& Count) {
  Rating_Value = 1.0;
  Count = 0;
  if (!Vantorix::Is_Plain_Name(Name)) return;
  try {
    Vantorix::Rating_If_Record(Vantorix::FileUser_Dir + Name, Rating_Value, Count);
  } catch (...) {
    Rating_Value = 1.0;
    Count = 0;
  }
}

// The Width bytes of Record at the field's place.
WC_Type::Byte_Array Field_Of(const Bytes_Type& Record, const WC_Type::Field_Place_Type& Place) {
  return WC_Type::Slice(Record, Place.Offset, Place.Width);
}

// One record of an area's pass over AllFiles.Dat: the line of a listed file
// of Area, written field by field. True when it is one and was written.
bool Extract_Record(Files::Writer_Type& Pre, const Bytes_Type& Record, int Area) {
  if (Record[Field::Status.Offset] != WC_Type::Listed_Status) return false;
  const std::size_t Area_At = Field::Area.Offset;
  if (WC_Type::Convert_Natural({Record[Area_At], Record[Area_At + 1]}) != Area) return false;
  const WC_Type::Byte_Array Filename = Field_Of(Record, Field::Filename);
  WC_Type::Put(Pre.Out, Filename, false);
  const std::string Name = WC_Type::Convert_Text(Filename).substr(0, Filename[0]);
  double Rating_Value = 1.0;
  int Count = 0;
  Rate(Name, Rating_Value, Count);
  const auto Size = static_cast<std::int32_t>(Coding::Get_32(Record, Field::Size.Offset));
  const auto Cost = static_cast<std::int16_t>(Coding::Get_16(Record, Field::Cost.Offset));
  Files::Put(Pre, FloaZND::Image(Rating_Value, 2, 5, 0) + InteZND::Image(Count, 6) +
                      InteZND::Image(Size, 11) + FloaZND::Image(Cost / 100.0, 4, 2, 0) + " ");
  WC_Type::Put(Pre.Out, Field_Of(Record, Field::Uploader), false);
  Files::Put(Pre, " ");
  WC_Type::Put_Line(Pre.Out, Field_Of(Record, Field::Description), true);
  return true;
}

// Closes files on a failure path without hiding the failure being raised.
template <typename File_Type>
void Close_Quietly(File_Type& File) {
  try {
    Files::Close(File);
  } catch (...) {
  }
}

// Area is the smallest whose pass fails: the areas after it are never
// extracted, so their positions need not be kept.
void Forget_Areas_After(File_Index_Type& Index, int Area, int Old_Failed) {
  for (int Later = Area + 1; Later < Old_Failed; ++Later) {
    std::vector<std::uint64_t>().swap(Index.Records[static_cast<std::size_t>(Later - 1)]);
  }
}

}  // namespace

std::string Work_File_Name(int Area, const std::string& Extension) {
  return "All" + StriZN::Image(Area, 5, 10, false, true) + Extension;
}

void Index_Files(int Area_Count, File_Index_Type& Index) {
  Index = File_Index_Type{};
  Index.Area_Count = Area_Count;
  Index.Records.resize(static_cast<std::size_t>(std::max(Area_Count, 0)));
  Files::Record_File_Type Reader;
  Files::Open_Records(Reader, All_Files_Name, Entry_Size);
  // The smallest area whose pass fails on a record; area 1 reads the whole
  // file, so once it fails nothing later matters.
  int Failed = Area_Count + 1;
  Bytes_Type Block;
  std::uint64_t Offset = 0;
  while (Failed > 1) {
    try {
      Files::Read_At(Reader, Offset, Block_Records * Entry_Size, Block);
    } catch (...) {
      Index.Read_Failure = std::current_exception();
      break;
    }
    const std::size_t Whole = Block.size() / Entry_Size;
    for (std::size_t I = 0; I < Whole && Failed > 1; ++I, Offset += Entry_Size) {
      const std::uint8_t* Record = Block.data() + I * Entry_Size;
      if (!Is_Listed(Record)) continue;
      if (Area_Is_Bad(Record)) {
        Index.Records[0].push_back(Offset);
        Forget_Areas_After(Index, 1, Failed);
        Failed = 1;
        break;
      }
      const int Area = Area_Of(Record);
      if (Area < 1 || Area >= Failed) continue;
      Index.Records[static_cast<std::size_t>(Area - 1)].push_back(Offset);
      if (Fails_In_Its_Area(Record)) {
        Forget_Areas_After(Index, Area, Failed);
        Failed = Area;
      }
    }
    if (Failed == 1) break;
    if (Block.size() % Entry_Size != 0) {
      // A truncated last record: every pass fails reading it.
      Index.Read_Failure =
          std::make_exception_ptr(End_Error_Type(Reader.Host, "truncated last record"));
      break;
    }
    if (Block.size() < Block_Records * Entry_Size) break;
  }
  Index.Failed_Area = Failed;
}

void Extract_Area(int Area, File_Index_Type& Index, Tally_Type& Tally) {
  std::vector<std::uint64_t> Offsets;
  if (Area >= 1 && Area <= Index.Area_Count)
    Offsets.swap(Index.Records[static_cast<std::size_t>(Area - 1)]);
  Files::Record_File_Type Reader;
  if (!Offsets.empty()) Files::Open_Records(Reader, All_Files_Name, Entry_Size);
  Files::Writer_Type Pre;
  try {
    Files::Create(Pre, Work_File_Name(Area, ".Pre"));
    Bytes_Type Record;
    for (std::uint64_t Offset : Offsets) {
      Files::Read_At(Reader, Offset, Entry_Size, Record);
      if (Record.size() < Entry_Size) throw End_Error_Type(Reader.Host);
      if (Extract_Record(Pre, Record, Area)) ++Tally.Files_Listed;
    }
    if (Area == 1 && Index.Read_Failure) std::rethrow_exception(Index.Read_Failure);
  } catch (...) {
    // The work file keeps what was written, as far as it got.
    Close_Quietly(Pre);
    throw;
  }
  Files::Close(Pre);
}

void Sort_Area(int Area) {
  const std::string Pre = Work_File_Name(Area, ".Pre");
  const std::string Txt = Work_File_Name(Area, ".Txt");
  Console::Std_Put("Reverse sorting by evaluation...");
  Console::Std_Put_Line(Dos_Error::Image(DiskZND::Sort_File(Pre, Txt, Sort_Column)));
  Console::Std_Put("Deleting " + Pre + "...");
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Delete(Pre, Error);
  Console::Std_Put_Line(DiskZND::Image(Error));
}

}  // namespace AllFiles
