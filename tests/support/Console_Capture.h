// In-process test support: the console's fd 0 fed from a string, its fd 1
// collected, and a scratch working directory per test.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/Board_Fixtures.h"

namespace Test_Support {

// While alive, fd 0 reads Input (then end of input) and fd 1 goes to a file.
struct Console_Capture {
  explicit Console_Capture(const std::string& Input = "");
  ~Console_Capture();
  // Every byte written to fd 1 so far.
  std::string Output() const;

  int Saved_In = -1;
  int Saved_Out = -1;
  std::string In_Path;
  std::string Out_Path;
};

// While alive, the process works in a fresh empty directory, removed afterwards.
struct Scratch_Dir {
  Scratch_Dir();
  ~Scratch_Dir();
  std::string Path;
  std::string Old;
};

// A Scratch_Dir with an empty record directory, FileUser, in it.
struct Record_Dir {
  Record_Dir();
  Scratch_Dir Dir;
};

// Test helpers for files in the current directory (host names, no DOS
// resolution); the first two are the board builders' (tools/).
using Board_Fixtures::Read_File;
using Board_Fixtures::Write_File;
bool File_Exists(const std::string& Path);

// Every regular file under Directory but the directories' lock files:
// relative path with "/" ("FileUser/FOO.ZIP") -> bytes.
std::map<std::string, std::string> Directory_Files(const std::string& Directory);

// The lock files there are in the current directory and in its FileUser\,
// which Directory_Files leaves out: ".Vantorix.Lck", "FileUser/.Vantorix.Lck".
std::vector<std::string> Lock_Files();

// The whole text of the file named Trim_Right (File_Name) as the door reads
// text, its lines joined and upper-cased: what FileZN::Scan without case
// searches, in one string. False (Text empty) when the file cannot be read.
bool Joined_Text_Upper(const std::string& File_Name, std::string& Text);

}  // namespace Test_Support
