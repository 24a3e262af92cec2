// Conversions between the BBS's byte fields and typed values, and the text
// output of its length-prefixed fields.
#include <string>

#include "bbsdata/Coding.h"
#include "bbsdata/WC_Type.h"
#include "platform/Failures.h"
#include "platform/Console.h"

namespace WC_Type {

namespace {

// Count is a minimum, not an exact width: longer items pass, and the callers then read just their
// leading bytes. It has to run before Coding::Get_16 and Get_32, which index without a bounds
// check.
void Require_Bytes(const Byte_Array& Item, std::size_t Count, const char* What) {
  if (Item.size() < Count) {
    throw Range_Error_Type(std::string(What) + ": field of " + std::to_string(Item.size()) +
                           " bytes, " + std::to_string(Count) + " needed");
  }
}

// The capacity of a text field after checking its length byte.
std::size_t Checked_Length(const Byte_Array& Field, const char* What) {
  // Must come first: on an empty field Field[0] would read past the end, and the unsigned
  // Field.size() - 1 below would wrap to a huge capacity.
  if (Field.empty()) throw Range_Error_Type(std::string(What) + ": empty text field");
  std::size_t Length = Field[0];
  // A 13-byte field has a capacity of 12, so a length byte of 12 passes and 13 throws.
  if (Length > Field.size() - 1) {
    throw Range_Error_Type(std::string(What) + ": length " + std::to_string(Length) +
                           " above capacity " + std::to_string(Field.size() - 1));
  }
  // The result is the length byte itself, the number of characters in use: 5 for a 13-byte field
  // that starts with 5.
  return Length;
}

}  // namespace

WC_Date_Type Convert_Date(const Byte_Array& Item) {
  Require_Bytes(Item, 2, "WC_Type.Convert_Date");
  return Coding::Get_16(Item, 0);
}

WC_Integer_Type Convert_Integer(const Byte_Array& Item) {
  try {
    Require_Bytes(Item, 2, "WC_Type.Convert_Integer");
    // Keeps the cast below from turning negative: FF 7F gives 32767, while 00 80 would be 32768,
    // one more than 16 signed bits hold.
    if (Item[1] >= 128) throw Overflow_Error_Type("WC_Type.Convert_Integer: high byte above 127");
    return static_cast<WC_Integer_Type>(Coding::Get_16(Item, 0));
  } catch (const Failure_Type&) {
    Console::Std_Put_Line("Error in WC_Type.Convert ( Byte_Array ) return WC_Integer_Type.");
    // The bare rethrow keeps the failure's own type, so a caller can still tell a short field from
    // an overflow.
    throw;
  }
}

Long_Integer Convert_Long(const Byte_Array& Item) {
  Require_Bytes(Item, 4, "WC_Type.Convert_Long");
  if (Item[3] >= 128) throw Overflow_Error_Type("WC_Type.Convert_Long: top byte above 127");
  return static_cast<Long_Integer>(Coding::Get_32(Item, 0));
}

WC_Time_Type Convert_Time(const Byte_Array& Item) {
  Long_Integer Value = Convert_Long(Item);
  // Convert_Long has already refused negative values, so the upper bound is enough. 7F 51 01 00 is
  // 86399, or 23:59:59; 80 51 01 00 throws.
  if (Value > 86399) {
    throw Range_Error_Type("WC_Type.Convert_Time: " + std::to_string(Value) + " seconds");
  }
  return Value;
}

WC_Date_Time_Type Convert_Date_Time(const Byte_Array& Item) {
  Require_Bytes(Item, 6, "WC_Type.Convert_Date_Time");
  WC_Date_Time_Type Result;
  Result.Date = Convert_Date(Slice(Item, 0, 2));
  Result.Time = Convert_Time(Slice(Item, 2, 4));
  return Result;
}

int Convert_Natural(const WC_Natural& Item) {
  if (Item[1] >= 128) {
    Console::Std_Put_Line("Error in WC_Type.Convert ( WC_Natural )");
    throw Overflow_Error_Type("WC_Type.Convert_Natural: high byte above 127");
  }
  // The low byte comes first: 2C 01 gives 44 + 256 = 300.
  return Item[0] + 256 * Item[1];
}

char Convert_Char(Byte Item) {
  if (Item >= 128) {
    throw Range_Error_Type("WC_Type.Convert_Char: code " + std::to_string(Item));
  }
  return static_cast<char>(Item);
}

std::string Convert_Text(const Byte_Array& Item) {
  if (Item.size() < 2) throw Range_Error_Type("WC_Type.Convert_Text: field narrower than 2");
  std::size_t Length = Checked_Length(Item, "WC_Type.Convert_Text");
  // Sized to the capacity and filled with NULs, of which the loop overwrites the first Length. The
  // filler never reaches Convert_Char, so high codes in it do no harm.
  std::string Result(Item.size() - 1, '\0');
  for (std::size_t I = 1; I <= Length; ++I) Result[I - 1] = Convert_Char(Item[I]);
  return Result;
}

Byte_Array Slice(const Byte_Array& Record, std::size_t Offset, std::size_t Width) {
  // Subtracting instead of adding Offset and Width avoids an unsigned wrap, and the first test
  // keeps the subtraction itself from wrapping. In 733 bytes, offset 731 allows width 2 but not 3.
  if (Offset > Record.size() || Width > Record.size() - Offset) {
    throw Range_Error_Type("WC_Type.Slice: bytes " + std::to_string(Offset) + ".." +
                           std::to_string(Offset + Width) + " of " +
                           std::to_string(Record.size()));
  }
  return Byte_Array(Record.begin() + static_cast<std::ptrdiff_t>(Offset),
                    Record.begin() + static_cast<std::ptrdiff_t>(Offset + Width));
}

void Write_Bytes(Byte_Array& File, const Byte_Array& Item) {
  File.insert(File.end(), Item.begin(), Item.end());
}

void Write_Byte(Byte_Array& File, Byte Item) { File.push_back(Item); }

void Write_Date(Byte_Array& File, WC_Date_Type Item) { Coding::Put_16(File, Item); }

void Write_Integer(Byte_Array& File, WC_Integer_Type Item) {
  // Cast to unsigned, -1 would go out as FF FF, which Convert_Integer refuses to read back.
  if (Item < 0) {
    throw Overflow_Error_Type("WC_Type.Write_Integer: negative value " + std::to_string(Item));
  }
  Coding::Put_16(File, static_cast<std::uint16_t>(Item));
}

void Write_Long(Byte_Array& File, Long_Integer Item) {
  if (Item < 0) {
    throw Overflow_Error_Type("WC_Type.Write_Long: negative value " + std::to_string(Item));
  }
  Coding::Put_32(File, static_cast<std::uint32_t>(Item));
}

void Write_Date_Time(Byte_Array& File, const WC_Date_Time_Type& Item) {
  // Checked first so that a refused time leaves no half-written value.
  if (Item.Time < 0) {
    throw Overflow_Error_Type("WC_Type.Write_Date_Time: negative time " +
                              std::to_string(Item.Time));
  }
  Write_Date(File, Item.Date);
  Write_Long(File, Item.Time);
}

void Put(Files::Output_Type& File, const Byte_Array& Field, bool Trim) {
  std::size_t Length = Checked_Length(Field, "WC_Type.Put");
  std::string Text;
  Text.reserve(Field.size() - 1);
  for (std::size_t I = 1; I <= Length; ++I) {
    const bool Printable = Field[I] >= 32 && Field[I] < 127;
    Text += Printable ? static_cast<char>(Field[I]) : ' ';
  }
  // A 31-byte field of length 10 gets 20 blanks, 30 characters in all.
  if (!Trim) Text.append(Field.size() - 1 - Length, ' ');
  Files::Put(File, Text);
}

void Put_Line(Files::Output_Type& File, const Byte_Array& Field, bool Trim) {
  Put(File, Field, Trim);
  Files::Put_Line(File, "");
}

void Put_Line(WC_Integer_Type Value) {
  std::string Digits = std::to_string(Value);
  // -32768 already takes 6 characters, so no value is wider than the column; 42 gets four blanks.
  if (Digits.size() < 6) Digits.insert(0, 6 - Digits.size(), ' ');
  Console::Std_Put_Line(Digits);
}

}  // namespace WC_Type
