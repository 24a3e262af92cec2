#include "listing/Extract.h"

#include <algorithm>

#include "bbsdata/Coding.h"
#include "bbsdata/WC_Type.h"
#include "bbsdata/Eval_Record.h"
#include "listing/AllFiles.h"
#include "lib/DiskZND.h"
#include "platform/Failures.h"
#include "lib/FloaZND.h"
#include "lib/InteZND.h"
#include "lib/StriZN.h"
#include "platform/Console.h"
#include "platform/Dos_Error.h"
#include "platform/Files.h"

namespace AllFiles {

namespace {

// Field offsets and widths of a File_Entry_Type record.
constexpr std::size_t Size_Offset = 4;
constexpr std::size_t Filename_Offset = 8, Filename_Width = 13;
constexpr std::size_t Uploader_Offset = 48, Uploader_Width = 26;
constexpr std::size_t Description_Offset = 78, Description_Width = 76;
constexpr std::size_t Cost_Offset = 160;
constexpr std::size_t Area_Offset = 162;
constexpr std::size_t Status_Offset = 310;
constexpr std::uint8_t Listed_Status = '6';

// Records read per call during the indexing pass.
constexpr std::size_t Block_Records = 256;

using Bytes_Type = std::vector<std::uint8_t>;

bool Is_Listed(const std::uint8_t* Record) { return Record[Status_Offset] == Listed_Status; }

// The Area field cannot be converted: every area's pass fails on this record.
bool Area_Is_Bad(const std::uint8_t* Record) { return Record[Area_Offset + 1] >= 128; }

int Area_Of(const std::uint8_t* Record) {
  return Record[Area_Offset] + 256 * Record[Area_Offset + 1];
}

bool Length_Too_Long(const std::uint8_t* Record, std::size_t Offset, std::size_t Width) {
  return Record[Offset] > Width - 1;
}

// The record's own area pass fails on it: a text field longer than its
// capacity, or a file name that does not convert to text.
bool Fails_In_Its_Area(const std::uint8_t* Record) {
  if (Length_Too_Long(Record, Filename_Offset, Filename_Width) ||
      Length_Too_Long(Record, Uploader_Offset, Uploader_Width) ||
      Length_Too_Long(Record, Description_Offset, Description_Width))
    return true;
  const std::uint8_t* Name = Record + Filename_Offset;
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

// One record of an area's pass over AllFiles.Dat: the line of a listed file
// of Area, written field by field.
void Extract_Record(Files::Writer_Type& Pre, const Bytes_Type& Record, int Area) {
  if (Record[Status_Offset] != Listed_Status) return;
  if (WC_Type::Convert_Natural({Record[Area_Offset], Record[Area_Offset + 1]}) != Area) return;
  const WC_Type::Byte_Array Filename = WC_Type::Slice(Record, Filename_Offset, Filename_Width);
  WC_Type::Put(Pre.Out, Filename, false);
  const std::string Name = WC_Type::Convert_Text(Filename).substr(0, Filename[0]);
  double Rating_Value = 1.0;
  int Count = 0;
  Rate(Name, Rating_Value, Count);
  const auto Size = static_cast<std::int32_t>(Coding::Get_32(Record, Size_Offset));
  const auto Cost = static_cast<std::int16_t>(Coding::Get_16(Record, Cost_Offset));
  Files::Put(Pre, FloaZND::Image(Rating_Value, 2, 5, 0) + InteZND::Image(Count, 6) +
                      InteZND::Image(Size, 11) + FloaZND::Image(Cost / 100.0, 4, 2, 0) + " ");
  WC_Type::Put(Pre.Out, WC_Type::Slice(Record, Uploader_Offset, Uploader_Width), false);
  Files::Put(Pre, " ");
  WC_Type::Put_Line(Pre.Out, WC_Type::Slice(Record, Description_Offset, Description_Width), true);
  ++Files_Listed;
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
  Files::Open_Records(Reader, All_Files_Name, File_Entry_Size);
  // The smallest area whose pass fails on a record; area 1 reads the whole
  // file, so once it fails nothing later matters.
  int Failed = Area_Count + 1;
  Bytes_Type Block;
  std::uint64_t Offset = 0;
  while (Failed > 1) {
    try {
      Files::Read_At(Reader, Offset, Block_Records * File_Entry_Size, Block);
    } catch (...) {
      Index.Read_Failure = std::current_exception();
      break;
    }
    const std::size_t Whole = Block.size() / File_Entry_Size;
    for (std::size_t I = 0; I < Whole && Failed > 1; ++I, Offset += File_Entry_Size) {
      const std::uint8_t* Record = Block.data() + I * File_Entry_Size;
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
    if (Block.size() % File_Entry_Size != 0) {
      // A truncated last record: every pass fails reading it.
      Index.Read_Failure =
          std::make_exception_ptr(End_Error_Type(Reader.Host, "truncated last record"));
      break;
    }
    if (Block.size() < Block_Records * File_Entry_Size) break;
  }
}

void Extract_Area(int Area, File_Index_Type& Index) {
  std::vector<std::uint64_t> Offsets;
  if (Area >= 1 && Area <= Index.Area_Count)
    Offsets.swap(Index.Records[static_cast<std::size_t>(Area - 1)]);
  Files::Record_File_Type Reader;
  if (!Offsets.empty()) Files::Open_Records(Reader, All_Files_Name, File_Entry_Size);
  Files::Writer_Type Pre;
  try {
    Files::Create(Pre, Work_File_Name(Area, ".Pre"));
    Bytes_Type Record;
    for (std::uint64_t Offset : Offsets) {
      Files::Read_At(Reader, Offset, File_Entry_Size, Record);
      if (Record.size() < File_Entry_Size) throw End_Error_Type(Reader.Host);
      Extract_Record(Pre, Record, Area);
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
  Console::Std_Put_Line(Dos_Error::Image(DiskZND::Sort_File(Pre, Txt, 13)));
  Console::Std_Put("Deleting " + Pre + "...");
  DOS_Error_Type Error = DOS_Error_Type::OK;
  DiskZND::Delete(Pre, Error);
  Console::Std_Put_Line(DiskZND::Image(Error));
}

}  // namespace AllFiles
