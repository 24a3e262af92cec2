// The caller's account record, UserRec.Bin, read and written along its field
// table so that every byte leaves exactly as it came.
#include <string>

#include "bbsdata/WC_Type.h"
#include "platform/Files.h"

namespace WC_Type {

namespace {

using enum Field_Kind_Type;
using U = WC_User_Type;

// Only Downloads is converted: it is the one count the door changes. The rest
// is the board's, whatever it holds.
constexpr Field_Type<U> User_Fields[] = {
    {"Unknown1", 0, 4, BYTES, &U::Unknown1},
    {"Name", 4, 26, BYTES, &U::Name},
    {"From", 30, 31, BYTES, &U::From},
    {"Password", 61, 15, BYTES, &U::Password},
    {"UserID", 76, 4, BYTES, &U::UserID},
    {"PhoneNumber", 80, 16, BYTES, &U::PhoneNumber},
    {"DataNumber", 96, 16, BYTES, &U::DataNumber},
    {"FaxNumber", 112, 16, BYTES, &U::FaxNumber},
    {"ComputerType", 128, 16, BYTES, &U::ComputerType},
    {"SecLevel", 144, 11, BYTES, &U::SecLevel},
    {"Secondary1", 155, 11, BYTES, &U::Secondary1},
    {"Secondary2", 166, 11, BYTES, &U::Secondary2},
    {"Secondary3", 177, 11, BYTES, &U::Secondary3},
    {"Secondary4", 188, 11, BYTES, &U::Secondary4},
    {"Secondary5", 199, 11, BYTES, &U::Secondary5},
    {"Company", 210, 31, BYTES, &U::Company},
    {"Address1", 241, 31, BYTES, &U::Address1},
    {"Address2", 272, 31, BYTES, &U::Address2},
    {"City", 303, 31, BYTES, &U::City},
    {"State", 334, 16, BYTES, &U::State},
    {"Zip", 350, 11, BYTES, &U::Zip},
    {"Country", 361, 26, BYTES, &U::Country},
    {"Title", 387, 11, BYTES, &U::Title},
    {"Alias", 398, 26, BYTES, &U::Alias},
    {"NovellName", 424, 9, BYTES, &U::NovellName},
    {"Language", 433, 9, BYTES, &U::Language},
    {"Comment1", 442, 31, BYTES, &U::Comment1},
    {"Comment2", 473, 31, BYTES, &U::Comment2},
    {"Comment3", 504, 31, BYTES, &U::Comment3},
    {"Comment4", 535, 31, BYTES, &U::Comment4},
    {"Comment5", 566, 31, BYTES, &U::Comment5},
    {"Sex", 597, 1, BYTES, &U::Sex},
    {"Editor", 598, 1, BYTES, &U::Editor},
    {"MorePrompt", 599, 1, BYTES, &U::MorePrompt},
    {"Xpert", 600, 1, BYTES, &U::Xpert},
    {"TransferMethod", 601, 1, BYTES, &U::TransferMethod},
    {"ScreenDisplay", 602, 1, BYTES, &U::ScreenDisplay},
    {"FileDisplay", 603, 1, BYTES, &U::FileDisplay},
    {"MsgDisplay", 604, 1, BYTES, &U::MsgDisplay},
    {"LinesPerPage", 605, 1, BYTE, &U::LinesPerPage},
    {"LastCall", 606, 6, BYTES, &U::LastCall},
    {"LastNewFiles", 612, 6, BYTES, &U::LastNewFiles},
    {"ExpireDate", 618, 2, BYTES, &U::ExpireDate},
    {"MemoDate", 620, 2, BYTES, &U::MemoDate},
    {"UserSince", 622, 2, BYTES, &U::UserSince},
    {"BirthDate", 624, 2, BYTES, &U::BirthDate},
    {"Unknown2", 626, 1, BYTES, &U::Unknown2},
    {"Unknown3", 627, 1, BYTES, &U::Unknown3},
    {"MsgsWritten", 628, 2, BYTES, &U::MsgsWritten},
    {"Uploads", 630, 2, BYTES, &U::Uploads},
    {"Downloads", 632, 2, INTEGER, &U::Downloads},
    {"TimesOn", 634, 2, BYTES, &U::TimesOn},
    {"TimeLeft", 636, 2, BYTES, &U::TimeLeft},
    {"UFlags", 638, 4, BYTES, &U::UFlags},
    {"DailyDL", 642, 4, BYTES, &U::DailyDL},
    {"DailyDK", 646, 4, BYTES, &U::DailyDK},
    {"TotalUK", 650, 4, BYTES, &U::TotalUK},
    {"TotalDK", 654, 4, BYTES, &U::TotalDK},
    {"MinutesLogged", 658, 4, BYTES, &U::MinutesLogged},
    {"SubscriptionBalance", 662, 4, BYTES, &U::SubscriptionBalance},
    {"NetmailBalance", 666, 4, BYTES, &U::NetmailBalance},
    {"TCPacket", 670, 1, BYTES, &U::TCPacket},
    {"TCPacker", 671, 2, BYTES, &U::TCPacker},
    {"TCMaxPerConf", 673, 2, BYTES, &U::TCMaxPerConf},
    {"TCMaxPerPacket", 675, 2, BYTES, &U::TCMaxPerPacket},
    {"TCMaxAttachSize", 677, 2, BYTES, &U::TCMaxAttachSize},
    {"Reserved", 679, 54, BYTES, &U::Reserved},
};
// The offsets run on from one another: Downloads starts at 632 and takes 2 bytes, so TimesOn
// starts at 634, and the last field, Reserved, ends at 679 + 54 = 733. A changed width therefore
// moves the offset of every field after it, and the build stops here when the table no longer fits
// User_Record_Size.
static_assert(Fields_Tile(User_Fields, User_Record_Size));

}  // namespace

// Puts a record into its start state before Load_User fills it, as Check_Caller does. It reads no
// file.
void Initialize_User(WC_User_Type& User) {
  // Value-initialising the whole struct first drops whatever an earlier use left in User, so the
  // pass over the table starts from a known state.
  User = WC_User_Type{};
  // The same table drives setting up, loading and saving, so a field added to it takes part in all
  // three.
  Initialize_Fields<U>(User_Fields, User);
}

// Fills User from UserRec.Bin in the working directory. Nothing is caught here: a missing,
// unreadable or short file reaches the caller as a failure, and Check_Caller tells these cases
// apart by the failure's type.
void Load_User(WC_User_Type& User) {
  // The read is an argument, so it finishes before Load_Fields starts; when it fails, User still
  // holds what it held before the call. The request is for the first User_Record_Size bytes, so a
  // longer file loads by its beginning.
  Load_Fields<U>(User_Fields, Files::Read_Prefix("UserRec.Bin", User_Record_Size), User);
}

// The caller names the target, while Load_User has its name fixed. User should come from a
// successful Load_User: one that has merely been initialised would replace the board's account
// with start values.
void Save_User(const std::string& Name, const WC_User_Type& User) {
  // The whole record is built before anything reaches the disk, so a refused
  // value leaves the BBS's file as it was.
  Files::Replace(Name, Save_Fields<U>(User_Fields, User), true);
}

}  // namespace WC_Type
