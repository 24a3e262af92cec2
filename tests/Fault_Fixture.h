// Boards, runs and checks shared by the fault tests: a caller's board or a
// maintenance board in the current directory, the door run on it, and what
// every failure path must leave behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/Visit_Fixture.h"
#include "tools/Listing_Fixtures.h"
#include "tools/Log_Fixtures.h"

namespace Fault {

using namespace Visit;

inline const std::string Vote_Question = "Did you find this file personally worth downloading? (Y/N/A) ";
inline const std::string Outer_Failure =
    Screen({"", "Error!", "Perhaps the sub-directory FileUser has not been created yet.", "",
            "Delaying 5 seconds before returning..."});
inline const std::string Could_Not_Finish =
    "AllFiles.Txt could not be finished.\r\nDelaying 5 seconds before returning...\r\n";
inline const std::string Listing_Start = "Creating AllFiles.Txt...\n\r";
// The scan's two reports of a record it could not write.
inline const std::string Scan_Reports =
    "Unknown exception raised in Vantorix.Update_FileUser!\n\r"
    "Unknown exception raised in Vantorix.Update_Activity!\n\r";

inline std::string Voted(const std::string& Who, char Vote) { return Crlf_Lines({Entry(Who, ' ', 'D', Vote)}); }

// A maintenance board whose run ends quickly and without the failure delay:
// one area, no files, FileUser\ (with With_Records) and no records.
inline void Write_Quiet_Board(bool With_Records = true) {
  if (With_Records) std::filesystem::create_directory("FileUser");
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 1;
  Test_Support::Write_File("MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config));
  Test_Support::Write_File("AllFiles.Dat", "");
}

// A maintenance board of one area with Files_In_Area files, no records yet.
inline void Write_Listing_Board(int Files_In_Area) {
  Board_Fixtures::MakeWild_Values_Type Config;
  Config.MaxFileAreas = 1;
  Test_Support::Write_File("MakeWild.Dat", Board_Fixtures::MakeWild_Bytes(Config));
  std::vector<Board_Fixtures::File_Entry_Values_Type> Entries;
  for (int I = 0; I < Files_In_Area; ++I) {
    Board_Fixtures::File_Entry_Values_Type Entry;
    Entry.Filename.Text = "F" + std::to_string(I) + ".ZIP";
    Entry.Description.Text = "file number " + std::to_string(I);
    Entry.Size = 1000 + I;
    Entries.push_back(Entry);
  }
  Test_Support::Write_File("AllFiles.Dat", Board_Fixtures::All_Files_Bytes(Entries));
  Test_Support::Write_File("FileArea.Dat", Board_Fixtures::File_Areas_Bytes({Board_Fixtures::Named_Area("Utilities")}));
  std::filesystem::create_directory("FileUser");
}

// Activity.Log: JOHN SMITH downloaded Files, in this order, on 05/06/94 at 10:00.
inline void Write_Download_Log(const std::vector<std::string>& Files) {
  Board_Fixtures::Log_Type Log;
  Board_Fixtures::Add_Header(Log, "10:00", "JOHN SMITH", "05/06/94");
  for (const std::string& Name : Files) Board_Fixtures::Add_File(Log, Name, Board_Fixtures::Download_Word);
  Test_Support::Write_File("Activity.Log", Board_Fixtures::Log_Text(Log));
}

inline std::string Current() { return std::filesystem::current_path().string(); }

// The door in the current directory; a run that hangs is killed after 20 s.
inline Test_Support::Run_Result_Type Run_Here(const std::string& Input) {
  return Test_Support::Run_Piped(Current(), Input, Test_Support::In_Process_Door, {}, 20);
}

// What a maintenance run that did not complete writes on standard error, for
// cron and systemd: Why, or any reason when Why is empty.
inline const std::string Not_Completed = "vantorix: the maintenance run did not complete: ";
inline const std::string Not_Completed_End = "; see the console output and the SysOp's log\n";

inline void Expect_Not_Completed_Line(const std::string& Errors, const std::string& Why = "") {
  if (!Why.empty()) {
    EXPECT_EQ(Errors, Not_Completed + Why + Not_Completed_End);
    return;
  }
  EXPECT_TRUE(Errors.starts_with(Not_Completed) && Errors.ends_with(Not_Completed_End) &&
              Errors.find('\n') == Errors.size() - 1)
      << Errors;
}

// The run ended by itself with Status: 0 and nothing on standard error, or 1
// for a maintenance run that did not complete and its line there (saying Why,
// when given).
inline void Expect_Normal_End(const Test_Support::Run_Result_Type& Run, int Status = 0, const std::string& Why = "") {
  EXPECT_TRUE(Run.Exited) << (Run.Signalled ? "killed by signal " + std::to_string(Run.Signal) : "")
                          << (Run.Timed_Out ? "timed out" : "") << "\n" << Run.Output;
  EXPECT_EQ(Run.Exit_Status, Status);
  if (Status == 1)
    Expect_Not_Completed_Line(Run.Errors, Why);
  else
    EXPECT_EQ(Run.Errors, "");
}

// No work file of any kind is left in the directory or in FileUser\ (the
// journal of a scan that ended early is no work file: it stays for the next run).
inline void Expect_No_Work_Files(const Test_Support::Run_Result_Type& Run) {
  for (const auto& [Path, Bytes] : Run.Files) {
    const std::string Leaf = std::filesystem::path(Path).filename().string();
    EXPECT_FALSE(Leaf.rfind(".Vantorix-", 0) == 0 && Leaf.ends_with(".Wrk")) << Path;
    EXPECT_NE(Leaf, "Vantorix.Tmp");
    EXPECT_FALSE(Leaf.rfind("All0", 0) == 0 && (Leaf.ends_with(".Pre") || Leaf.ends_with(".Txt"))) << Path;
  }
}

// The scan ended early and left its journal for the next run.
inline void Expect_Journal_Left(const Test_Support::Run_Result_Type& Run) {
  EXPECT_EQ(Run.Files.count(".Vantorix-Scan.Jnl"), 1u) << "no journal for the next run";
}

// What the run printed from the listing's announcement on.
inline std::string Listing_Output(const Test_Support::Run_Result_Type& Run) {
  const std::size_t Start = Run.Output.find(Listing_Start);
  return Start == std::string::npos ? "(no listing) " + Run.Output : Run.Output.substr(Start + Listing_Start.size());
}

}  // namespace Fault
