// The walk of a binary record along its field table: the one reader, writer
// and initialiser of both records.
#include <string>

#include "bbsdata/WC_Type.h"
#include "platform/Failures.h"

namespace WC_Type {

namespace {

// The component that holds Field.
template <typename Member_Type, typename Record_Type>
Member_Type& Held(Record_Type& Record, const Field_Type<Record_Type>& Field) {
  // std::get throws std::bad_variant_access when the row's member is of another type than
  // Member_Type. Fields_Tile, asserted on a table, rules that out at compile time by matching each
  // member to its kind.
  return Record.*std::get<Member_Type Record_Type::*>(Field.Member);
}

// The same lookup for a record that may only be read, as Save_Fields needs.
template <typename Member_Type, typename Record_Type>
const Member_Type& Held(const Record_Type& Record, const Field_Type<Record_Type>& Field) {
  return Record.*std::get<Member_Type Record_Type::*>(Field.Member);
}

}  // namespace

template <typename Record_Type>
void Load_Fields(std::span<const Field_Type<Record_Type>> Fields, const Byte_Array& Record,
                 Record_Type& Into) {
  for (const Field_Type<Record_Type>& Field : Fields) {
    // Skipped before the slice is cut, so the contents of such a field cannot cause a failure.
    if (Field.Kind == Field_Kind_Type::NOT_READ) continue;
    // A record that ends too early fails here, at the first field to be read that reaches beyond
    // its end.
    const Byte_Array Bytes = Slice(Record, Field.Offset, Field.Width);
    switch (Field.Kind) {
      case Field_Kind_Type::BYTES: Held<Byte_Array>(Into, Field) = Bytes; break;
      case Field_Kind_Type::BYTE: Held<Byte>(Into, Field) = Bytes[0]; break;
      case Field_Kind_Type::CHAR: Held<char>(Into, Field) = Convert_Char(Bytes[0]); break;
      case Field_Kind_Type::INTEGER:
        Held<WC_Integer_Type>(Into, Field) = Convert_Integer(Bytes);
        break;
      case Field_Kind_Type::LONG: Held<Long_Integer>(Into, Field) = Convert_Long(Bytes); break;
      // Times and long integers are both std::int32_t and so share one member type; the kind alone
      // decides whether the limit of 86399 applies.
      case Field_Kind_Type::TIME: Held<Long_Integer>(Into, Field) = Convert_Time(Bytes); break;
      case Field_Kind_Type::NOT_READ: break;
    }
  }
}

// The offsets are not used here: bytes are appended in table order. They land in their right
// places only if the rows follow one another from offset 0 without gaps, as Fields_Tile demands.
template <typename Record_Type>
Byte_Array Save_Fields(std::span<const Field_Type<Record_Type>> Fields,
                       const Record_Type& From) {
  Byte_Array File;
  for (const Field_Type<Record_Type>& Field : Fields) {
    switch (Field.Kind) {
      case Field_Kind_Type::BYTES: {
        // A field of another width would move every field after it.
        const Byte_Array& Bytes = Held<Byte_Array>(From, Field);
        // One byte too few here would put each later field one offset early, so the size is
        // checked before anything of this field is appended.
        if (Bytes.size() != Field.Width) {
          throw Range_Error_Type(std::string("WC_Type: ") + Field.Name + " holds " +
                                 std::to_string(Bytes.size()) + " bytes, not " +
                                 std::to_string(Field.Width));
        }
        Write_Bytes(File, Bytes);
        break;
      }
      case Field_Kind_Type::BYTE: Write_Byte(File, Held<Byte>(From, Field)); break;
      case Field_Kind_Type::CHAR:
        Write_Byte(File, static_cast<Byte>(Held<char>(From, Field)));
        break;
      case Field_Kind_Type::INTEGER: Write_Integer(File, Held<WC_Integer_Type>(From, Field)); break;
      case Field_Kind_Type::LONG:
      case Field_Kind_Type::TIME: Write_Long(File, Held<Long_Integer>(From, Field)); break;
      case Field_Kind_Type::NOT_READ:
        // Leaving the field out would shift those after it, and there are no bytes to write in its
        // place. A table with such a row can be loaded or initialised, but not saved.
        throw Range_Error_Type(std::string("WC_Type: ") + Field.Name + " is not held");
    }
  }
  return File;
}

template <typename Record_Type>
void Initialize_Fields(std::span<const Field_Type<Record_Type>> Fields, Record_Type& Into) {
  for (const Field_Type<Record_Type>& Field : Fields) {
    switch (Field.Kind) {
      // The assign drops old contents and sets the full width, so the size check in Save_Fields
      // passes afterwards.
      case Field_Kind_Type::BYTES: Held<Byte_Array>(Into, Field).assign(Field.Width, 0); break;
      case Field_Kind_Type::BYTE: Held<Byte>(Into, Field) = 0; break;
      case Field_Kind_Type::CHAR: Held<char>(Into, Field) = 0; break;
      case Field_Kind_Type::INTEGER: Held<WC_Integer_Type>(Into, Field) = 0; break;
      case Field_Kind_Type::LONG:
      case Field_Kind_Type::TIME: Held<Long_Integer>(Into, Field) = 0; break;
      case Field_Kind_Type::NOT_READ: break;
    }
  }
}

// The header only declares these templates, so other source files link against the instantiations
// listed here. A further record type needs its own lines.
template void Load_Fields(std::span<const Field_Type<WC_User_Type>>, const Byte_Array&,
                          WC_User_Type&);
template Byte_Array Save_Fields(std::span<const Field_Type<WC_User_Type>>, const WC_User_Type&);
template void Initialize_Fields(std::span<const Field_Type<WC_User_Type>>, WC_User_Type&);
// This record has just the load: a call to Save_Fields or Initialize_Fields for it from another
// source file would not link.
template void Load_Fields(std::span<const Field_Type<WC_MakeWild_Type>>, const Byte_Array&,
                          WC_MakeWild_Type&);

}  // namespace WC_Type
