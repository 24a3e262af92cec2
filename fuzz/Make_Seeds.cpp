// Writes the seed corpus of every target into DIR/<target>/ (fuzz/corpus/):
// a handful of small inputs per target, built by the test fixtures from the
// files' layouts, that reach the main paths and the refusals.
//   build-fuzz/make_seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/Fuzz_Support.h"
#include "tools/Board_Fixtures.h"
#include "tools/Listing_Fixtures.h"
#include "tools/Log_Fixtures.h"

namespace {

using namespace Board_Fixtures;
const std::string Cut = Fuzz_Support::Separator;

// Seed builds its paths from this, so main sets it before the first group runs.
std::string Root;

// The directory is created on each call. That is harmless when it exists, so the groups can run in
// any order and into a corpus that is already there.
void Seed(const std::string& Target, const std::string& Name, const std::string& Bytes) {
  std::filesystem::create_directories(Root + "/" + Target);
  Fuzz_Support::Write(Root + "/" + Target + "/" + Name, Bytes);
}

// Builds one vote record without its line end. The name is padded with blanks to 25 columns, so
// "JOHN SMITH" gets 15 of them and the flags start at column 26. A longer name would be cut to 25,
// which keeps the flags in their columns.
std::string Entry(const std::string& Name, const std::string& Flags_And_Vote) {
  std::string Line = Name;
  Line.resize(25, ' ');
  return Line + Flags_And_Vote;
}

// Each variant starts from a copy of the sound Door, so it differs only in the fields set here.
void Door_Sys_Seeds() {
  Door_Sys_Fields_Type Door;
  Seed("door_sys", "full_crlf", Door_Sys_Text(Door));
  Seed("door_sys", "full_lf", Door_Sys_Text(Door, "\n"));
  Seed("door_sys", "ends_after_31", Door_Sys_Text(Door, "\r\n", 31));
  Door_Sys_Fields_Type Long = Door;
  Long.Line_23 = std::string(500, '7');
  Long.Name_Full = std::string(70, 'N');
  Long.Com = "com3:";
  Seed("door_sys", "long_lines", Door_Sys_Text(Long));
  Door_Sys_Fields_Type Multi_Port = Door;
  // By the model 12 is above 4, so the port counts as COM_OTHER while its name stays COM12.
  Multi_Port.Com = "COM12:";
  Seed("door_sys", "multi_port", Door_Sys_Text(Multi_Port));
  Door_Sys_Fields_Type Printer = Door;
  Printer.Com = "LPT1";
  Seed("door_sys", "printer_port", Door_Sys_Text(Printer));
  Door_Sys_Fields_Type Bad = Door;
  Bad.Data_Bits = "0";
  Seed("door_sys", "bad_line_3", Door_Sys_Text(Bad));
}

// Record is taken before Random_Filler changes User, so the patched variants below differ from the
// plain account only in the patched bytes.
void User_Rec_Seeds() {
  User_Record_Values_Type User;
  const std::string Record = User_Record_Bytes(User);
  Seed("user_rec", "account", Record);
  Seed("user_rec", "account_with_tail", Record + "BBS's own bytes after the record");
  Random_Filler(User, 7);
  Seed("user_rec", "random_filler", User_Record_Bytes(User));
  std::string Board_Values = Record;
  // These offsets are not among the checked fields, so the account must load in spite of the high
  // bytes.
  Patch(Board_Values, 628, {0x00, 0x80});
  Patch(Board_Values, 662, {0xFF, 0xFF, 0xFF, 0xFF});
  Seed("user_rec", "board_values", Board_Values);
  std::string Bad = Record;
  // The high byte of Downloads, at 633, becomes 0x80. That makes the count negative, and the load
  // must refuse it.
  Patch(Bad, 632, {0x00, 0x80});
  Seed("user_rec", "downloads_negative", Bad);
  Seed("user_rec", "short_by_one", Record.substr(0, 732));
}

void MakeWild_Seeds() {
  MakeWild_Values_Type Config;
  const std::string Record = MakeWild_Bytes(Config);
  Seed("makewild", "config", Record);
  Random_Filler(Config, 11);
  Seed("makewild", "random_filler", MakeWild_Bytes(Config));
  std::string Bad = Record;
  // Offset 696 is one of the character fields that must stay below 128.
  Patch(Bad, 696, {0xC1});
  Seed("makewild", "ext_letter_high", Bad);
  std::string Long_Name = Record;
  // Offset 99 is the length byte of a field with room for 30 characters. A length of 40 does not
  // stop the load; only the later text conversion must fail.
  Patch(Long_Name, 99, {40});
  Seed("makewild", "name_too_long", Long_Name);
  Seed("makewild", "short_by_one", Record.substr(0, 4560));
}

// Size follows from the area, for example 1000 + 3 * 37 = 1111 in area 3, so the files of
// different areas also differ in size.
File_Entry_Values_Type File(const std::string& Name, int Area, std::int16_t Cost,
                            const std::string& Description) {
  File_Entry_Values_Type Entry;
  Entry.Filename = Text_Field(Name);
  Entry.Area = static_cast<std::uint16_t>(Area);
  Entry.Size = 1000 + Area * 37;
  Entry.Cost = Cost;
  Entry.Description = Text_Field(Description);
  return Entry;
}

void All_Files_Seeds() {
  // With three areas, areas 0 and 7 fall outside the listing and their files are skipped without a
  // failure. The description of 75 characters is the longest one accepted.
  std::vector<File_Entry_Values_Type> Files = {
      File("FILE.ZIP", 1, 150, "A file with votes"), File("GOOD.ZIP", 1, 0, ""),
      File("BAD.ZIP", 2, 25, std::string(75, 'd')),  File("NONE.ZIP", 1, 99, "No record"),
      File("AREA0.ZIP", 0, 0, "never listed"),       File("HIGH.ZIP", 7, 0, "above the areas"),
      File("file.zip", 3, 300, "lower case")};
  File_Entry_Values_Type Offline = File("OFF.ZIP", 1, 0, "not status 6");
  // Only records with status '6' are listed, so this one must be passed over.
  Offline.Status = '1';
  Files.push_back(Offline);
  const std::string Areas =
      File_Areas_Bytes({Named_Area("UPLOADS"), Named_Area("GAMES"), Named_Area("TOOLS")});
  const std::string Data = All_Files_Bytes(Files);
  // The first byte is the control byte: 0x13 gives 3 areas in its low four bits, and bit 4 says
  // that FileArea.Dat exists.
  Seed("all_files", "three_named_areas", std::string(1, char(0x13)) + Data + Cut + Areas);
  Seed("all_files", "two_areas_no_names", std::string(1, char(0x02)) + Data);
  File_Entry_Values_Type Bad_Area = File("WORSE.ZIP", 1, 0, "");
  // The high byte of the area is 0x80, which makes the whole listing fail instead of skipping the
  // record.
  Bad_Area.Area = 0x8001;
  Seed("all_files", "area_high_byte",
       std::string(1, char(0x13)) + All_Files_Bytes({Files[0], Bad_Area}) + Cut + Areas);
  Seed("all_files", "truncated_record",
       std::string(1, char(0x01)) + Data.substr(0, Data.size() - 10));
  // 0x14 asks for 4 areas, but Areas holds 3 name records, so reading the fourth must fail.
  Seed("all_files", "missing_name_record", std::string(1, char(0x14)) + Data + Cut + Areas);
}

void Activity_Log_Seeds() {
  Log_Type Log;
  Add_Noise(Log, "Log opened");
  Add_Header(Log, "13:07", "JOHN SMITH", "05/06/94");
  Add_File(Log, "FOO.ZIP", Download_Word);
  Add_File(Log, "BAR.ZIP", Upload_Word);
  Add_Header(Log, "09:15", "Jane Doe", "12/05/26", "2] Logon more words");
  Add_File(Log, "foo.zip", Download_Word);
  Add_File(Log, "TWELVECHARS1", Download_Word);
  Add_File(Log, "..", Download_Word);
  Add_File(Log, "A\\B", Upload_Word);
  Add_File(Log, "SAME.ZIP", "Deleted");
  Add_Header(Log, "25:99", "NOBODY", "01/02/03");
  Add_File(Log, "SKIPPED.ZIP", Download_Word);
  Add_Header(Log, "00:00", "OLD TIMER", "94/05/06");
  Add_File(Log, "OLD.ZIP", Download_Word);
  const std::string Text = Log_Text(Log);
  Seed("activity_log", "mixed", Text);
  // Text was built before this change and keeps its own line ends, so the seeds below still use
  // the first form of the log.
  Log.Line_End = "\n";
  Log.Last_Line_End = false;
  Seed("activity_log", "lf_no_last_end", Log_Text(Log));
  // The time of the last scan is the same minute as the first header, right at the boundary
  // between old and new entries.
  Seed("activity_log", "after_last_scan", Text + Cut + "1994/05/06 13:07:00.00\r\n");
  Seed("activity_log", "bad_last_scan", Text + Cut + "not a time\r\n");
  Seed("activity_log", "ctrl_z_inside", Text.substr(0, 80) + "\x1a" + Text.substr(80));
}

void Records_Seeds() {
  // The same caller appears twice in different case, one record carries text after its flags, and
  // the last line is shorter than the name column.
  const std::string Record = Entry("JOHN SMITH", " D ") + "\r\n" + Entry("Jane Doe", "UDY") +
                             "\r\n" + Entry("john smith", " DN") + "  carried over\r\n" +
                             "SHORT\r\n";
  // The length of 2 is needed because the first operation byte is NUL, which would otherwise end
  // the literal at once.
  Seed("records", "vote_yes",
       Record + Cut + "JOHN SMITH" + Cut + std::string("\x00\x05", 2) + Entry("JOHN SMITH", " D "));
  Seed("records", "new_user",
       Record + Cut + "Jane Doe" + Cut + "\x01\x1e" + Entry("NEW CALLER", "U  "));
  Seed("records", "empty_record", Cut + "JOHN SMITH" + Cut + "\x02\x00");
  Seed("records", "lf_lone_cr",
       "JOHN SMITH                 D\nA\rB\r\r\nlast\r" + Cut + "JOHN SMITH" + Cut + "\x00\x01");
  // The line of more than 70000 characters does not fit a length of 16 bits.
  Seed("records", "long_line",
       Entry("JOHN SMITH", " D ") + std::string(70000, 'x') + "\r\n" + Cut + "JOHN SMITH" + Cut +
           "\x01\x02");
}

void Cfg_Seeds() {
  Seed("cfg", "defaults_written", "Vantorix settings\r\n1.1\r\n30\r\n");
  Seed("cfg", "whole_compensation", "x\r\n2\r\n12.5\r\n");
  Seed("cfg", "trailing_words", "x\r\n1.5 downloads\r\n13.5\r\n");
  Seed("cfg", "refused", "x\r\n2 downloads\r\n0\r\n");
  Seed("cfg", "negative_and_huge", "x\n-3.7\n1e3\n");
  // There is no third line, so Bias_Count must stay at its default of 30.
  Seed("cfg", "two_lines", "x\r\n0.995\r\n");
}

void Use_List_Seeds() {
  const std::string Names = "FILE.ZIP\r\nGOOD.ZIP\r\nGONE.ZIP\r\nA\r\nfile.zip\r\n";
  Seed("use_list", "column", "FILE.ZIP      1234\r\nGOOD.ZIP      99\r\n" + Cut + Names);
  // The line end falls inside FILE.ZIP, so the name is whole only if the lines are joined.
  Seed("use_list", "split_lines", "junkFILE.Z\r\nIP    \r\ngood.zip\r\n" + Cut + Names);
  // The blank after \x1a also ends the escape, which would otherwise take the F as a further hex
  // digit.
  Seed("use_list", "after_ctrl_z", "GOOD.ZIP    \x1a FILE.ZIP    \r\n" + Cut + Names);
  Seed("use_list", "empty_list", Cut + Names);
  Seed("use_list", "long_list", std::string(70000, 'x') + "FILE.ZIP    " + Cut + Names);
}

void Visit_Seeds() {
  Seed("visit", "quit", "0\r");
  Seed("visit", "list_and_vote", "2\r\r3\r\rY\r\r0\r");
  Seed("visit", "vote_named_file", "3\rnew.zip\rN\r\r3\rNEW.ZIP\rA\r\r0\r");
  Seed("visit", "resort_and_list", "4\r5\r\r\r\r0\r");
  Seed("visit", "purge", "6\r\r4\r5\r\r0\r");
  Seed("visit", "information_lf", "1\n\n3\n..\\GONE.ZIP\n\n0\n");
  Seed("visit", "editing_keys", "9\r3\bx\x7f\r\x1b[A3\rFILE.ZIP\rq\ry\r\r");
  // The input stops without the 0 that ends other visits, so the door runs out of typed bytes.
  Seed("visit", "hang_up", "3\rFILE.ZIP\r");
  // The part after Cut becomes the record file: a name in lower case, trailing blanks and a tab, a
  // one-character line, and a record behind a Ctrl-Z.
  Seed("visit", "odd_record",
       "2\r\r3\r\rN\r\r4\r5\r\r\r0\r" + Cut + Entry("john smith", " d") + "\r\n" +
           Entry("JOHN SMITH", "UDy") + "\t \r\nx\r\n\x1a" + Entry("JOHN SMITH", " D "));
}

}  // namespace

// Returns 2 without writing anything unless exactly one directory is given.
int main(int Count, char** Arguments) {
  if (Count != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  Root = Arguments[1];
  Door_Sys_Seeds();
  User_Rec_Seeds();
  MakeWild_Seeds();
  All_Files_Seeds();
  Activity_Log_Seeds();
  Records_Seeds();
  Cfg_Seeds();
  Use_List_Seeds();
  Visit_Seeds();
  return 0;
}
