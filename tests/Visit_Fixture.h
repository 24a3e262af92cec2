// A caller's board in a scratch directory and the fixed screen texts of his
// visit, for the end-to-end tests of the menu and its options.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "door/Driver.h"
#include "tests/support/Console_Capture.h"
#include "tests/support/Runner.h"
#include "tools/Board_Fixtures.h"
#include "tools/Record_Fixtures.h"

namespace Visit {

inline const std::string End = "\n\r";  // the console's line end
inline const std::string Pause_Prompt = "Please press ENTER to continue...";
// The pause answered with Enter: the echoed CR, then the line end.
inline const std::string Paused = Pause_Prompt + "\r" + End;

struct Board_Type {
  Board_Fixtures::Door_Sys_Fields_Type Door;     // the caller: JOHN SMITH, 17 downloads, 3 uploads
  Board_Fixtures::User_Record_Values_Type User;  // his account: 17 downloads
  std::string Cfg;                             // Vantorix.Cfg; none when empty
  bool File_User = true;
  std::vector<std::pair<std::string, std::string>> Records;  // FileUser\ name, bytes
  std::vector<std::pair<std::string, std::string>> Files;    // other files of the directory
};

// Writes the board into the current directory.
inline void Write_Board(const Board_Type& Board) {
  Test_Support::Write_File("Door.Sys", Board_Fixtures::Door_Sys_Text(Board.Door));
  Test_Support::Write_File("UserRec.Bin", Board_Fixtures::User_Record_Bytes(Board.User));
  if (!Board.Cfg.empty()) Test_Support::Write_File("Vantorix.Cfg", Board.Cfg);
  if (Board.File_User) std::filesystem::create_directory("FileUser");
  for (const auto& [Name, Bytes] : Board.Records)
    Test_Support::Write_File("FileUser/" + Name, Bytes);
  for (const auto& [Name, Bytes] : Board.Files) Test_Support::Write_File(Name, Bytes);
}

// The door run on the board in a fresh scratch directory with Input typed.
// Whatever the visit did, the door ends normally and reports nothing on stderr.
inline Test_Support::Run_Result_Type Run_Visit(const Board_Type& Board, const std::string& Input) {
  Test_Support::Scratch_Dir Dir;
  Write_Board(Board);
  Test_Support::Run_Result_Type Result = Test_Support::Run_Piped(Dir.Path, Input);
  EXPECT_TRUE(Result.Exited && Result.Exit_Status == 0) << Input;
  EXPECT_EQ(Result.Errors, "") << Input;
  return Result;
}

// The fixture's account as the door found it.
inline std::string Original_User_Record() {
  return Board_Fixtures::User_Record_Bytes(Board_Fixtures::User_Record_Values_Type{});
}

// The record lines and the CR LF text files of the board (tools/).
using Board_Fixtures::Crlf_Lines;
using Board_Fixtures::Entry;

// Console lines, each ended by LF CR.
inline std::string Screen(const std::vector<std::string>& Lines) {
  std::string Bytes;
  for (const std::string& Line : Lines) Bytes += Line + End;
  return Bytes;
}

// What a caller run shows before the first menu.
inline std::string Opening() {
  return Screen({Vantorix::Banner, "", "Loading Door.Sys...",
                 "Door.Sys line 23 (conferences) ignored.", "Loading UserRec.Bin..."});
}

inline std::string Option_Prompt(int Default) {
  return "Please enter your option ( 0.. 6) [ " + std::to_string(Default) + "]: ";
}

// The menu up to and including its prompt.
inline std::string Menu_Screen(int Default) {
  return Screen({"", "", Vantorix::Banner, "",
                 "Quick start for beginners:  just press ENTER to accept the",
                 "default option given in the brackets ([]).", "",
                 "*-------------------------------------------------------------------------*",
                 "|  0:  (Users) Quit                                                       |",
                 "|  1:  (Users) Product Information                                        |",
                 "|  2:  (Users) List files that you have downloaded but not yet evaluated  |",
                 "|  3:  (Users) Evaluate a file that you have downloaded                   |",
                 "|  4:  (Users) Resort the file evaluation records                         |",
                 "|  5:  (Users) List all files sorted by rating                            |",
                 "|  6:  (SysOp) Purge file records not in Vantorix.Use                     |",
                 "*-------------------------------------------------------------------------*",
                 ""}) +
         Option_Prompt(Default);
}

// The menu, the typed option echoed, and the empty line after it.
inline std::string Menu_Chosen(int Default, const std::string& Typed) {
  return Menu_Screen(Default) + Typed + "\r" + End + End;
}

// What a visit shows after the caller left the menu.
inline std::string Closing() {
  return Screen({"Saving updated UserRec.Bin...", "", "Returning to the BBS.  Please wait..."});
}

// The defaults that the menu prompts offered, in order.
inline std::vector<int> Offered_Defaults(const std::string& Output) {
  const std::string Marker = "Please enter your option ( 0.. 6) [ ";
  std::vector<int> Defaults;
  for (std::size_t At = Output.find(Marker); At != std::string::npos;
       At = Output.find(Marker, At + 1))
    Defaults.push_back(Output[At + Marker.size()] - '0');
  return Defaults;
}

// The number shown after Label, up to the line end; -9999 when Label is not shown.
inline int Shown_Number(const std::string& Output, const std::string& Label) {
  std::size_t At = Output.find(Label);
  if (At == std::string::npos) return -9999;
  return std::stoi(Output.substr(At + Label.size(), Output.find(End, At) - At - Label.size()));
}

// A line of the rating list, on the screen and in Vantorix.Txt, without its
// line end: the rating and the count, then the name in 12 columns.
inline std::string Ranked(const std::string& Rating, const std::string& Count, const std::string& Name) {
  return Rating + Count + "   " + Board_Fixtures::Pad(Name, 12) + "   ";
}

// Bytes 632-633 of an account record: its download counter.
inline int Account_Downloads(const std::string& User_Record) {
  return static_cast<unsigned char>(User_Record.at(632)) |
         static_cast<unsigned char>(User_Record.at(633)) << 8;
}

}  // namespace Visit
