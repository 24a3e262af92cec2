/*
 * Swaps the process's own stdin and stdout for temporary files and moves it into throwaway
 * directories, so that console code can run inside a test and its output and files be read back.
 * The constructors save the old state and the destructors put it back. Descriptors and working
 * directory belong to the whole process, so overlapping objects must end in the reverse order of
 * their making.
 */
#include "tests/support/Console_Capture.h"

#include <map>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "lib/StriZN.h"
#include "platform/Console.h"
#include "platform/Directory.h"
#include "platform/Files.h"

namespace Test_Support {

namespace {

std::string Temp_Name(const char* Stem) {
  std::string Pattern = std::string("/tmp/vx-") + Stem + "-XXXXXX";
  // mkstemp creates the file as well as the name, so the name stays taken after the close and
  // callers can reopen it by path.
  int Fd = mkstemp(Pattern.data());
  if (Fd < 0) throw std::runtime_error("mkstemp failed");
  close(Fd);
  return Pattern;
}

}  // namespace

bool File_Exists(const std::string& Path) { return std::filesystem::exists(Path); }

Console_Capture::Console_Capture(const std::string& Input) {
  In_Path = Temp_Name("in");
  Out_Path = Temp_Name("out");
  Write_File(In_Path, Input);
  // Text still buffered belongs to the old fd 1; flushed after the swap it would land in the
  // capture file.
  Console::Flush();
  Saved_In = dup(0);
  Saved_Out = dup(1);
  int In = open(In_Path.c_str(), O_RDONLY);
  int Out = open(Out_Path.c_str(), O_WRONLY | O_TRUNC);
  dup2(In, 0);
  dup2(Out, 1);
  close(In);
  close(Out);
  Console::Reset();
}

Console_Capture::~Console_Capture() {
  Console::Flush();
  dup2(Saved_In, 0);
  dup2(Saved_Out, 1);
  close(Saved_In);
  close(Saved_Out);
  std::remove(In_Path.c_str());
  std::remove(Out_Path.c_str());
  Console::Reset();
}

std::string Console_Capture::Output() const {
  // The file is read by its path, so fd 1 keeps its write position and this can be called
  // repeatedly during a capture.
  Console::Flush();
  return Read_File(Out_Path);
}

Scratch_Dir::Scratch_Dir() {
  std::string Pattern = "/tmp/vx-dir-XXXXXX";
  if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
  Path = Pattern;
  Old = std::filesystem::current_path();
  std::filesystem::current_path(Path);
  Directory::Forget_All();  // the directories the program opened are elsewhere now
}

Scratch_Dir::~Scratch_Dir() {
  std::error_code Ignored;
  // Leaves the directory before removing it; the error_code forms keep a failure from throwing out
  // of a destructor.
  std::filesystem::current_path(Old, Ignored);
  std::filesystem::remove_all(Path, Ignored);
  Directory::Forget_All();
}

Record_Dir::Record_Dir() { std::filesystem::create_directory("FileUser"); }

bool Joined_Text_Upper(const std::string& File_Name, std::string& Text) {
  Text.clear();
  try {
    Files::Reader_Type File;
    Files::Open(File, StriZN::Trim_Right(File_Name));
    while (!Files::End_Of_File(File)) Text += StriZN::Upper_Case(Files::Get_Line(File));
    return true;
  } catch (const std::exception&) {
    // A failure midway drops the lines already read, so false never comes with partial text.
    Text.clear();
    return false;
  }
}

std::map<std::string, std::string> Directory_Files(const std::string& Directory) {
  std::map<std::string, std::string> Files;
  std::error_code Ignored;
  for (auto It = std::filesystem::recursive_directory_iterator(Directory, Ignored);
       It != std::filesystem::recursive_directory_iterator(); It.increment(Ignored)) {
    // A directory's lock file is made once and stays: no content of a board.
    if (!It->is_regular_file(Ignored) || It->path().filename() == ".Vantorix.Lck") continue;
    std::ifstream In(It->path(), std::ios::binary);
    std::ostringstream Bytes;
    Bytes << In.rdbuf();
    Files[std::filesystem::relative(It->path(), Directory).generic_string()] = Bytes.str();
  }
  return Files;
}

std::vector<std::string> Lock_Files() {
  std::vector<std::string> Found;
  // symlink_status does not follow a link, so one that points nowhere is still reported.
  for (const char* Path : {".Vantorix.Lck", "FileUser/.Vantorix.Lck"})
    if (std::filesystem::exists(std::filesystem::symlink_status(Path))) Found.push_back(Path);
  return Found;
}

}  // namespace Test_Support
