// The BBS configuration record, MakeWild.Dat; the program only reads it.
#include "bbsdata/WC_Type.h"
#include "platform/Files.h"

namespace WC_Type {

namespace {

using enum Field_Kind_Type;
using M = WC_MakeWild_Type;

// The fields the program never uses are passed over unread: whatever they
// hold cannot fail the load.
constexpr Field_Type<M> MakeWild_Fields[] = {
    {"Version", 0, 6, BYTES, &M::Version},
    {"SysopName", 6, 26, BYTES, &M::SysopName},
    {"Unknown1", 32, 6, BYTES, &M::Unknown1},
    {"FirstCall", 38, 26, BYTES, &M::FirstCall},
    {"Id", 64, 9, BYTES, &M::Id},
    {"Phone", 73, 26, BYTES, &M::Phone},
    {"BBSName", 99, 31, BYTES, &M::BBSName},
    {"FileDatabasePath", 130, 68, BYTES, &M::FileDatabasePath},
    {"UserDatabasePath", 198, 68, BYTES, &M::UserDatabasePath},
    {"NodeInfoPath", 266, 68, BYTES, &M::NodeInfoPath},
    {"MsgAttachPath", 334, 68, BYTES, &M::MsgAttachPath},
    {"DoorFilePath", 402, 68, BYTES, &M::DoorFilePath},
    {"ModemFilePath", 470, 68, BYTES, &M::ModemFilePath},
    {"ChatFilePath", 538, 68, BYTES, &M::ChatFilePath},
    {"LanguagePath", 606, 68, BYTES, &M::LanguagePath},
    {"NewUserSec", 674, 11, BYTES, &M::NewUserSec},
    {"MonitorType", 685, 1, BYTE, &M::MonitorType},
    {"CloseOption", 686, 1, BYTE, &M::CloseOption},
    {"Network", 687, 1, BYTE, &M::Network},
    {"DatabaseMode", 688, 1, BYTE, &M::DatabaseMode},
    {"ScreenBlankMode", 689, 1, BYTE, &M::ScreenBlankMode},
    {"ScrollBackBuffer", 690, 2, INTEGER, &M::ScrollBackBuffer},
    {"ExtLTR_01", 692, 1, CHAR, &M::ExtLTR_01},
    {"ExtLTR_02", 693, 1, CHAR, &M::ExtLTR_02},
    {"ExtLTR_03", 694, 1, CHAR, &M::ExtLTR_03},
    {"ExtLTR_04", 695, 1, CHAR, &M::ExtLTR_04},
    {"ExtLTR_05", 696, 1, CHAR, &M::ExtLTR_05},
    {"ExtLTR_06", 697, 1, CHAR, &M::ExtLTR_06},
    {"ExtLTR_07", 698, 1, CHAR, &M::ExtLTR_07},
    {"ExtLTR_08", 699, 1, CHAR, &M::ExtLTR_08},
    {"ExtLTR_09", 700, 1, CHAR, &M::ExtLTR_09},
    {"ExtLTR_10", 701, 1, CHAR, &M::ExtLTR_10},
    {"ExtupBatch", 702, 130, NOT_READ, {}},
    {"ExtdnBatch", 832, 130, NOT_READ, {}},
    {"ExtName", 962, 130, NOT_READ, {}},
    {"ExtBatchDriven", 1092, 10, NOT_READ, {}},
    {"ExtraMemForOverlay", 1102, 1, BYTE, &M::ExtraMemForOverlay},
    {"NodeId", 1103, 1, BYTE, &M::NodeId},
    {"SecTries", 1104, 1, BYTE, &M::SecTries},
    {"MaxFileAreas", 1105, 2, INTEGER, &M::MaxFileAreas},
    {"MaxConfAreas", 1107, 2, INTEGER, &M::MaxConfAreas},
    {"FirstCallLimit", 1109, 2, INTEGER, &M::FirstCallLimit},
    {"MWFlags", 1111, 4, LONG, &M::MWFlags},
    {"DateFormat", 1115, 41, BYTES, &M::DateFormat},
    {"TimeFormat", 1156, 41, BYTES, &M::TimeFormat},
    {"RegString", 1197, 8, BYTES, &M::RegString},
    {"FlexEventInactivity", 1205, 2, INTEGER, &M::FlexEventInactivity},
    {"FlexEventForceTime", 1207, 4, TIME, &M::FlexEventForceTime},
    {"LockDriveTable", 1211, 26, NOT_READ, {}},
    {"DefaultExt", 1237, 5, BYTES, &M::DefaultExt},
    {"ThumbNailFile", 1242, 13, BYTES, &M::ThumbNailFile},
    {"ConsolePassword", 1255, 15, BYTES, &M::ConsolePassword},
    {"ConsoleSec", 1270, 1, BYTE, &M::ConsoleSec},
    {"ChangePhone", 1271, 1, BYTE, &M::ChangePhone},
    {"ChangeAlias", 1272, 1, BYTE, &M::ChangeAlias},
    {"ChangeBDate", 1273, 1, BYTE, &M::ChangeBDate},
    {"SwapMethod", 1274, 1, BYTE, &M::SwapMethod},
    {"ModemProfile", 1275, 3286, NOT_READ, {}},
};
// Stops the build unless each offset is the sum of the widths before it and the last row ends the
// record: ModemProfile, 1275 + 3286 = 4561. Changing one width therefore means moving each offset
// after it. The NOT_READ rows have to stay although nothing is loaded from them, since they bridge
// the gaps: ExtupBatch at 702 with 130 bytes leads to ExtdnBatch at 832. Their empty braces give
// the variant its monostate, which that kind requires; an INTEGER row pointing at a Byte component
// would be rejected too.
static_assert(Fields_Tile(MakeWild_Fields, MakeWild_Record_Size));

}  // namespace

// Config is filled row by row, so a failed conversion leaves it half loaded: a top byte of 128 or
// more in MWFlags throws after the fields from Version to FirstCallLimit have been set, with
// DateFormat and the rest unchanged. Text fields are copied raw, and their length bytes are not
// checked until Convert_Text or Put uses them.
void Load_MakeWild(WC_MakeWild_Type& Config) {
  // M is named because the compiler cannot deduce it from a plain array; once it is given, the
  // table converts to a span that carries its own row count. The file is read before Load_Fields
  // starts, so a failed read leaves Config as it was.
  Load_Fields<M>(MakeWild_Fields, Files::Read_Prefix("MakeWild.Dat", MakeWild_Record_Size),
                 Config);
}

}  // namespace WC_Type
