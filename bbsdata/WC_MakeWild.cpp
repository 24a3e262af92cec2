// The BBS configuration record, MakeWild.Dat; the program only reads it.
#include "bbsdata/WC_Type.h"
#include "platform/Files.h"

namespace WC_Type {

namespace {

// Goes through Convert_Char, so a code of 128 or above in one of these fields fails the whole
// load.
char Next_Char(Record_Reader_Type& Reader) { return Convert_Char(Next_Byte(Reader)); }

}  // namespace

void Load_MakeWild(WC_MakeWild_Type& Config) {
  // The reader keeps a reference to Record, not a copy, so Record must outlive it.
  const Byte_Array Record = Files::Read_Prefix("MakeWild.Dat", MakeWild_Record_Size);
  Record_Reader_Type R{Record};
  // The order and widths of these calls are the file layout: each starts where the one before
  // ended, so a changed width shifts every later field. SysopName, for example, takes bytes 6 to
  // 31.
  Config.Version = Next(R, 6);
  Config.SysopName = Next(R, 26);
  Config.Unknown1 = Next(R, 6);
  Config.FirstCall = Next(R, 26);
  Config.Id = Next(R, 9);
  Config.Phone = Next(R, 26);
  Config.BBSName = Next(R, 31);
  // The eight paths fill bytes 130 to 673. They are kept raw, with the length byte first and room
  // for 67 characters; that length is not checked here.
  Config.FileDatabasePath = Next(R, 68);
  Config.UserDatabasePath = Next(R, 68);
  Config.NodeInfoPath = Next(R, 68);
  Config.MsgAttachPath = Next(R, 68);
  Config.DoorFilePath = Next(R, 68);
  Config.ModemFilePath = Next(R, 68);
  Config.ChatFilePath = Next(R, 68);
  Config.LanguagePath = Next(R, 68);
  Config.NewUserSec = Next(R, 11);
  Config.MonitorType = Next_Byte(R);
  Config.CloseOption = Next_Byte(R);
  Config.Network = Next_Byte(R);
  Config.DatabaseMode = Next_Byte(R);
  Config.ScreenBlankMode = Next_Byte(R);
  Config.ScrollBackBuffer = Convert_Integer(Next(R, 2));
  Config.ExtLTR_01 = Next_Char(R);
  Config.ExtLTR_02 = Next_Char(R);
  Config.ExtLTR_03 = Next_Char(R);
  Config.ExtLTR_04 = Next_Char(R);
  Config.ExtLTR_05 = Next_Char(R);
  Config.ExtLTR_06 = Next_Char(R);
  Config.ExtLTR_07 = Next_Char(R);
  Config.ExtLTR_08 = Next_Char(R);
  Config.ExtLTR_09 = Next_Char(R);
  Config.ExtLTR_10 = Next_Char(R);
  // The fields the program never uses are passed over unread: whatever they
  // hold cannot fail the load.
  Skip(R, 130);  // ExtupBatch
  Skip(R, 130);  // ExtdnBatch
  Skip(R, 130);  // ExtName
  Skip(R, 10);   // ExtBatchDriven
  // The four skips pass over 400 bytes, which puts this field at offset 1102.
  Config.ExtraMemForOverlay = Next_Byte(R);
  Config.NodeId = Next_Byte(R);
  Config.SecTries = Next_Byte(R);
  Config.MaxFileAreas = Convert_Integer(Next(R, 2));
  Config.MaxConfAreas = Convert_Integer(Next(R, 2));
  Config.FirstCallLimit = Convert_Integer(Next(R, 2));
  Config.MWFlags = Convert_Long(Next(R, 4));
  Config.DateFormat = Next(R, 41);
  Config.TimeFormat = Next(R, 41);
  Config.RegString = Next(R, 8);
  Config.FlexEventInactivity = Convert_Integer(Next(R, 2));
  // Fails the load if the value is above 86399.
  Config.FlexEventForceTime = Convert_Time(Next(R, 4));
  Skip(R, 26);  // LockDriveTable
  Config.DefaultExt = Next(R, 5);
  Config.ThumbNailFile = Next(R, 13);
  Config.ConsolePassword = Next(R, 15);
  Config.ConsoleSec = Next_Byte(R);
  Config.ChangePhone = Next_Byte(R);
  Config.ChangeAlias = Next_Byte(R);
  Config.ChangeBDate = Next_Byte(R);
  // The last byte read, at offset 1274; 3286 bytes of the record follow it.
  Config.SwapMethod = Next_Byte(R);
  // ModemProfile, the rest of the record, is not read.
}

}  // namespace WC_Type
