// The caller's account record, UserRec.Bin, read and written field by field
// in the BBS's layout so that every byte leaves exactly as it came.
#include <string>

#include "bbsdata/WC_Type.h"
#include "platform/Failures.h"
#include "platform/Files.h"

namespace WC_Type {

namespace {

// A text or raw field must keep its width, or every later field would move.
const Byte_Array& Sized(const Byte_Array& Field, std::size_t Width, const char* Name) {
  // The field's name goes into the message because many fields share the same width.
  if (Field.size() != Width) {
    throw Range_Error_Type(std::string("WC_Type.Save_User: ") + Name + " holds " +
                           std::to_string(Field.size()) + " bytes, not " +
                           std::to_string(Width));
  }
  // Returns the caller's own field by reference, so the check can wrap the argument of Write_Bytes
  // without a copy.
  return Field;
}

}  // namespace

void Initialize_User(WC_User_Type& User) {
  // Clears the numbers but leaves the byte arrays empty, and Save_User would refuse those through
  // Sized. The widths assigned below must therefore match the ones used there.
  User = WC_User_Type{};
  User.Unknown1.assign(4, 0);
  // A zero first byte is a length of 0, so these read back as empty text fields.
  for (Byte_Array* Field : {&User.Name, &User.Country, &User.Alias}) Field->assign(26, 0);
  for (Byte_Array* Field : {&User.From, &User.Company, &User.Address1, &User.Address2,
                            &User.City, &User.Comment1, &User.Comment2, &User.Comment3,
                            &User.Comment4, &User.Comment5}) {
    Field->assign(31, 0);
  }
  User.Password.assign(15, 0);
  for (Byte_Array* Field : {&User.PhoneNumber, &User.DataNumber, &User.FaxNumber,
                            &User.ComputerType, &User.State}) {
    Field->assign(16, 0);
  }
  for (Byte_Array* Field : {&User.SecLevel, &User.Secondary1, &User.Secondary2,
                            &User.Secondary3, &User.Secondary4, &User.Secondary5, &User.Zip,
                            &User.Title}) {
    Field->assign(11, 0);
  }
  User.NovellName.assign(9, 0);
  User.Language.assign(9, 0);
  // The raw fields have no length byte; zeros only give them their width.
  User.TCPacker.assign(2, 0);
  User.Reserved.assign(54, 0);
}

void Load_User(WC_User_Type& User) {
  // Must stay alive while R is in use, since the reader only refers to it.
  const Byte_Array Record = Files::Read_Prefix("UserRec.Bin", User_Record_Size);
  Record_Reader_Type R{Record};
  // This sequence and the one in Save_User describe the same layout and must change together.
  // Values go straight into User, so a failure halfway leaves new fields mixed with old ones.
  User.Unknown1 = Next(R, 4);
  User.Name = Next(R, 26);
  User.From = Next(R, 31);
  User.Password = Next(R, 15);
  // Starts at offset 76, after 4 + 26 + 31 + 15 bytes. A top byte above 127 is refused, which ends
  // the load.
  User.UserID = Convert_Long(Next(R, 4));
  User.PhoneNumber = Next(R, 16);
  User.DataNumber = Next(R, 16);
  User.FaxNumber = Next(R, 16);
  User.ComputerType = Next(R, 16);
  User.SecLevel = Next(R, 11);
  User.Secondary1 = Next(R, 11);
  User.Secondary2 = Next(R, 11);
  User.Secondary3 = Next(R, 11);
  User.Secondary4 = Next(R, 11);
  User.Secondary5 = Next(R, 11);
  User.Company = Next(R, 31);
  User.Address1 = Next(R, 31);
  User.Address2 = Next(R, 31);
  User.City = Next(R, 31);
  User.State = Next(R, 16);
  User.Zip = Next(R, 11);
  User.Country = Next(R, 26);
  User.Title = Next(R, 11);
  User.Alias = Next(R, 26);
  User.NovellName = Next(R, 9);
  User.Language = Next(R, 9);
  User.Comment1 = Next(R, 31);
  User.Comment2 = Next(R, 31);
  User.Comment3 = Next(R, 31);
  User.Comment4 = Next(R, 31);
  User.Comment5 = Next(R, 31);
  // The nine single bytes are taken as they come; no value is refused.
  User.Sex = Next_Byte(R);
  User.Editor = Next_Byte(R);
  User.MorePrompt = Next_Byte(R);
  User.Xpert = Next_Byte(R);
  User.TransferMethod = Next_Byte(R);
  User.ScreenDisplay = Next_Byte(R);
  User.FileDisplay = Next_Byte(R);
  User.MsgDisplay = Next_Byte(R);
  User.LinesPerPage = Next_Byte(R);
  // Two bytes of date and four of time; a time above 86399 fails the load, while the date is not
  // checked.
  User.LastCall = Convert_Date_Time(Next(R, 6));
  User.LastNewFiles = Convert_Date_Time(Next(R, 6));
  User.ExpireDate = Convert_Date(Next(R, 2));
  User.MemoDate = Convert_Date(Next(R, 2));
  User.UserSince = Convert_Date(Next(R, 2));
  User.BirthDate = Convert_Date(Next(R, 2));
  User.Unknown2 = Next_Byte(R);
  User.Unknown3 = Next_Byte(R);
  // Five 16-bit counts start at offset 628, which puts Downloads at bytes 632 and 633. Each must
  // be within 0 to 32767.
  User.MsgsWritten = Convert_Integer(Next(R, 2));
  User.Uploads = Convert_Integer(Next(R, 2));
  User.Downloads = Convert_Integer(Next(R, 2));
  User.TimesOn = Convert_Integer(Next(R, 2));
  User.TimeLeft = Convert_Integer(Next(R, 2));
  // Eight 32-bit fields, flags included, go through Convert_Long, so one with its top bit set
  // fails the load.
  User.UFlags = Convert_Long(Next(R, 4));
  User.DailyDL = Convert_Long(Next(R, 4));
  User.DailyDK = Convert_Long(Next(R, 4));
  User.TotalUK = Convert_Long(Next(R, 4));
  User.TotalDK = Convert_Long(Next(R, 4));
  User.MinutesLogged = Convert_Long(Next(R, 4));
  User.SubscriptionBalance = Convert_Long(Next(R, 4));
  User.NetmailBalance = Convert_Long(Next(R, 4));
  User.TCPacket = Next_Byte(R);
  // Kept as two raw bytes, not as a number, so no value is refused and the bytes go back in the
  // same order.
  User.TCPacker = Next(R, 2);
  User.TCMaxPerConf = Convert_Integer(Next(R, 2));
  User.TCMaxPerPacket = Convert_Integer(Next(R, 2));
  User.TCMaxAttachSize = Convert_Integer(Next(R, 2));
  // Takes bytes 679 to 732, and so ends exactly at User_Record_Size.
  User.Reserved = Next(R, 54);
}

void Save_User(const std::string& Name, const WC_User_Type& User) {
  // The whole record is built before anything reaches the disk, so a refused
  // value leaves the BBS's file as it was.
  Byte_Array F;
  // Only sets memory aside; F is still empty, and its length grows with each append below.
  F.reserve(User_Record_Size);
  // Sized runs before the append, so a field of the wrong width stops the save before it can shift
  // the ones after it. Only the width is checked, not the length byte inside a text field.
  Write_Bytes(F, Sized(User.Unknown1, 4, "Unknown1"));
  Write_Bytes(F, Sized(User.Name, 26, "Name"));
  Write_Bytes(F, Sized(User.From, 31, "From"));
  Write_Bytes(F, Sized(User.Password, 15, "Password"));
  // Throws for a negative number, as the other integer writers here do; F is then simply
  // discarded.
  Write_Long(F, User.UserID);
  Write_Bytes(F, Sized(User.PhoneNumber, 16, "PhoneNumber"));
  Write_Bytes(F, Sized(User.DataNumber, 16, "DataNumber"));
  Write_Bytes(F, Sized(User.FaxNumber, 16, "FaxNumber"));
  Write_Bytes(F, Sized(User.ComputerType, 16, "ComputerType"));
  Write_Bytes(F, Sized(User.SecLevel, 11, "SecLevel"));
  Write_Bytes(F, Sized(User.Secondary1, 11, "Secondary1"));
  Write_Bytes(F, Sized(User.Secondary2, 11, "Secondary2"));
  Write_Bytes(F, Sized(User.Secondary3, 11, "Secondary3"));
  Write_Bytes(F, Sized(User.Secondary4, 11, "Secondary4"));
  Write_Bytes(F, Sized(User.Secondary5, 11, "Secondary5"));
  Write_Bytes(F, Sized(User.Company, 31, "Company"));
  Write_Bytes(F, Sized(User.Address1, 31, "Address1"));
  Write_Bytes(F, Sized(User.Address2, 31, "Address2"));
  Write_Bytes(F, Sized(User.City, 31, "City"));
  Write_Bytes(F, Sized(User.State, 16, "State"));
  Write_Bytes(F, Sized(User.Zip, 11, "Zip"));
  Write_Bytes(F, Sized(User.Country, 26, "Country"));
  Write_Bytes(F, Sized(User.Title, 11, "Title"));
  Write_Bytes(F, Sized(User.Alias, 26, "Alias"));
  Write_Bytes(F, Sized(User.NovellName, 9, "NovellName"));
  Write_Bytes(F, Sized(User.Language, 9, "Language"));
  Write_Bytes(F, Sized(User.Comment1, 31, "Comment1"));
  Write_Bytes(F, Sized(User.Comment2, 31, "Comment2"));
  Write_Bytes(F, Sized(User.Comment3, 31, "Comment3"));
  Write_Bytes(F, Sized(User.Comment4, 31, "Comment4"));
  Write_Bytes(F, Sized(User.Comment5, 31, "Comment5"));
  // Single bytes can hold no wrong value, so they need no check.
  Write_Byte(F, User.Sex);
  Write_Byte(F, User.Editor);
  Write_Byte(F, User.MorePrompt);
  Write_Byte(F, User.Xpert);
  Write_Byte(F, User.TransferMethod);
  Write_Byte(F, User.ScreenDisplay);
  Write_Byte(F, User.FileDisplay);
  Write_Byte(F, User.MsgDisplay);
  Write_Byte(F, User.LinesPerPage);
  Write_Date_Time(F, User.LastCall);
  Write_Date_Time(F, User.LastNewFiles);
  // Dates are unsigned and written as they stand, so all 65536 values survive a load and save.
  Write_Date(F, User.ExpireDate);
  Write_Date(F, User.MemoDate);
  Write_Date(F, User.UserSince);
  Write_Date(F, User.BirthDate);
  Write_Byte(F, User.Unknown2);
  Write_Byte(F, User.Unknown3);
  Write_Integer(F, User.MsgsWritten);
  Write_Integer(F, User.Uploads);
  // Cannot pass 32767, the limit of its 16-bit type; a count that had gone negative would be
  // refused here.
  Write_Integer(F, User.Downloads);
  Write_Integer(F, User.TimesOn);
  Write_Integer(F, User.TimeLeft);
  Write_Long(F, User.UFlags);
  Write_Long(F, User.DailyDL);
  Write_Long(F, User.DailyDK);
  Write_Long(F, User.TotalUK);
  Write_Long(F, User.TotalDK);
  Write_Long(F, User.MinutesLogged);
  Write_Long(F, User.SubscriptionBalance);
  Write_Long(F, User.NetmailBalance);
  Write_Byte(F, User.TCPacket);
  // Back to a raw field, so its width is checked again; one byte more or less would displace the
  // three limits and Reserved.
  Write_Bytes(F, Sized(User.TCPacker, 2, "TCPacker"));
  Write_Integer(F, User.TCMaxPerConf);
  Write_Integer(F, User.TCMaxPerPacket);
  Write_Integer(F, User.TCMaxAttachSize);
  Write_Bytes(F, Sized(User.Reserved, 54, "Reserved"));
  // The only step that touches the disk. It is reached only when every field was accepted, and F
  // then holds exactly 733 bytes because each writer appends a fixed width.
  Files::Replace(Name, F, true);
}

}  // namespace WC_Type
