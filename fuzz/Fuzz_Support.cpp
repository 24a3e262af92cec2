/*
 * Gives each fuzz input the same start and offers the checks that end a run. Fresh_Start comes
 * first: it enters a scratch directory of this process, empties it and resets program state, and
 * the file helpers then work on relative paths there. A Console_Feed_Type swaps descriptors 0 and
 * 1 for as long as it lives. Broken properties, and failures of the setup itself, end in Fail,
 * which aborts.
 */
#include "fuzz/Fuzz_Support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "door/Scan.h"
#include "door/Settings.h"
#include "lib/TimeZN.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Directory.h"

namespace Fuzz_Support {

namespace {

// Empty until mkdtemp has succeeded, so it also tells whether this process owns a directory to
// remove.
std::string Scratch_Path;
std::string Input_Name;

void Remove_Scratch() {
  if (Scratch_Path.empty()) return;
  std::error_code Ignored;
  std::filesystem::remove_all(Scratch_Path, Ignored);
}

// fsync is free on tmpfs, and the vote and account rewrites sync.
std::string Scratch_Base() {
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* Tmp = std::getenv("TMPDIR");
  return Tmp && *Tmp ? Tmp : "/tmp";
}

// The scratch directories of target processes that are gone (an abort skips
// the removal at exit): vx-fuzz-<pid>-XXXXXX.
void Remove_Stale(const std::string& Base) {
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(Base, Error)) {
    const std::string Name = Entry.path().filename().string();
    if (Name.rfind("vx-fuzz-", 0) != 0) continue;
    // The name's first 8 characters are the prefix, and strtol stops at the next dash:
    // "vx-fuzz-1234-abcdef" gives 1234.
    const long Pid = std::strtol(Name.c_str() + 8, nullptr, 10);
    // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a process of
    // another user gives EPERM, and its directory stays. The test for a positive number matters
    // because kill takes 0 and negative numbers as process groups.
    if (Pid > 0 && kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH) {
      std::error_code Ignored;
      std::filesystem::remove_all(Entry.path(), Ignored);
    }
  }
}

void Enter_Scratch() {
  if (Scratch_Path.empty()) {
    const std::string Base = Scratch_Base();
    Remove_Stale(Base);
    std::string Pattern = Base + "/vx-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so Pattern holds the real name afterwards.
    if (!mkdtemp(Pattern.data())) Fail("cannot make a scratch directory");
    Scratch_Path = Pattern;
    std::atexit(Remove_Scratch);
  }
  // A target must never empty a directory it did not make.
  if (chdir(Scratch_Path.c_str()) != 0) Fail("cannot enter " + Scratch_Path);
}

// The program's sleeps (the five seconds of a failure path) fail the run: a
// fuzzer that sleeps finds nothing, and no target may reach a failure path
// that waits. Every other call of the clock is the system's.
int Failing_Sleep(pollfd* Fds, nfds_t Count, const timespec* Timeout, const sigset_t* Mask) {
  // A ppoll without descriptors can only wait, so it counts as a sleep; one that watches
  // descriptors goes through to the system.
  if (Count == 0) Fail("Clock::Delay reached (a sleep of " + std::to_string(Timeout ? Timeout->tv_sec : 0) + " s)");
  return Clock::System_Calls.Ppoll(Fds, Count, Timeout, Mask);
}

}  // namespace

void Fresh_Start() {
  Clock::Calls.Ppoll = Failing_Sleep;
  Enter_Scratch();
  // The entries are collected first, because deleting while the iterator runs leaves open which of
  // them it still visits.
  std::vector<std::filesystem::path> Entries;
  for (const auto& Entry : std::filesystem::directory_iterator("."))
    Entries.push_back(Entry.path());
  for (const auto& Path : Entries) {
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
  }
  // The directory has just been deleted on disk, so what the program remembers of directories must
  // go with it.
  Directory::Forget_All();  // FileUser\ is made anew by each input
  Vantorix::Evaluation_Compensation = 1.1;
  Vantorix::Bias_Count = 30;
  Vantorix::Last_Scan_Time = TimeZN::Value("1980/01/01 00:00:00.00");
}

namespace {

// A run without a standard input or output (CI closes stdin) would hand fd 0
// to the memory file below and close it again: the caller's bytes would be lost.
void Open_Standard_Fds() {
  for (int Fd : {0, 1}) {
    if (fcntl(Fd, F_GETFD) != -1) continue;
    // open takes the lowest free number, and 0 is handled before 1, so Null is normally Fd itself
    // and must then stay open.
    const int Null = open("/dev/null", Fd == 0 ? O_RDONLY : O_WRONLY);
    if (Null < 0) Fail("cannot open /dev/null");
    if (Null != Fd) {
      dup2(Null, Fd);
      close(Null);
    }
  }
}

}  // namespace

Console_Feed_Type::Console_Feed_Type(const std::string& Input) {
  // Text still buffered belongs to the real output; flushed later, it would go to /dev/null.
  std::fflush(stdout);
  Open_Standard_Fds();
  Saved_In = dup(0);
  Saved_Out = dup(1);
  // A memory file: the input needs no name, and nothing lands in the directory.
  int In = memfd_create("vx-fuzz-input", MFD_CLOEXEC);
  if (In < 0) Fail("memfd_create failed");
  // write may take only part of the bytes, so the loop continues from where the last call stopped.
  for (std::size_t Done = 0; Done < Input.size();) {
    ssize_t Count = write(In, Input.data() + Done, Input.size() - Done);
    if (Count <= 0) Fail("cannot write the console input");
    Done += static_cast<std::size_t>(Count);
  }
  // The duplicate on descriptor 0 shares this offset. Without the rewind the program would start
  // at the end of the input and read nothing.
  lseek(In, 0, SEEK_SET);
  int Out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (Out < 0) Fail("cannot open /dev/null");
  dup2(In, 0);
  dup2(Out, 1);
  close(In);
  close(Out);
  // Done after the switch, so the console starts anew on the new descriptors; the destructor does
  // the same once the old ones are back.
  Console::Reset();
}

Console_Feed_Type::~Console_Feed_Type() {
  dup2(Saved_In, 0);
  dup2(Saved_Out, 1);
  close(Saved_In);
  close(Saved_Out);
  Console::Reset();
}

void Name_Input(const std::string& Name) { Input_Name = Name; }

// abort skips the exit handlers, so the scratch directory stays behind until a later process finds
// it in Remove_Stale.
void Fail(const std::string& What) {
  std::fprintf(stderr, "\n*** fuzz check failed: %s\n", What.c_str());
  if (!Input_Name.empty()) std::fprintf(stderr, "*** input: %s\n", Input_Name.c_str());
  std::fflush(stderr);
  std::abort();
}

std::vector<std::string> Split(const std::string& Input, std::size_t Parts) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  // Stops one short of Parts, so the last part keeps any further separators: "a@@@@b@@@@c" cut
  // into 2 gives "a" and "b@@@@c".
  while (Result.size() + 1 < Parts) {
    std::size_t At = Input.find(Separator, Start);
    if (At == std::string::npos) break;
    Result.push_back(Input.substr(Start, At - Start));
    Start = At + Separator.size();
  }
  Result.push_back(Input.substr(std::min(Start, Input.size())));
  // Pads with empty strings, so callers may index all Parts without asking how many were there.
  Result.resize(Parts);
  return Result;
}

// Counts as Split cuts, going on behind each separator: eight @ in a row are two separators, five
// are one.
bool Has_Parts(const std::string& Input, std::size_t Count) {
  std::size_t Start = 0;
  for (std::size_t Found = 0; Found < Count; ++Found) {
    std::size_t At = Input.find(Separator, Start);
    if (At == std::string::npos) return false;
    Start = At + Separator.size();
  }
  return true;
}

std::vector<std::string> Text_Lines(const std::string& Bytes) {
  // Only Ctrl-Zs at the very end are cut; one followed by other text stays in its line.
  const std::size_t Mark = Bytes.find_last_not_of('\x1a');
  const std::string Text = Bytes.substr(0, Mark == std::string::npos ? 0 : Mark + 1);
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  // "a\r\n\nb" gives "a", an empty line and "b". After a final LF Start equals the size, so no
  // extra line is added.
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines.push_back(Line);
    Start = End + 1;
  }
  return Lines;
}

void Write(const std::string& Path, const std::string& Bytes) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!Out) Fail("cannot write " + Path);
}

std::string Read(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  if (!In) Fail("cannot read " + Path);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& Path) {
  std::error_code Ignored;
  return std::filesystem::exists(Path, Ignored);
}

std::vector<std::string> Files_Under(const std::string& Directory) {
  std::vector<std::string> Names;
  std::error_code Error;
  // An error ends the walk with the names found so far; a directory that does not exist gives an
  // empty list.
  for (auto It = std::filesystem::recursive_directory_iterator(Directory, Error);
       !Error && It != std::filesystem::recursive_directory_iterator(); It.increment(Error)) {
    if (It->is_regular_file() && It->path().filename() != ".Vantorix.Lck")
      Names.push_back(std::filesystem::relative(It->path(), Directory).generic_string());
  }
  return Names;
}

void Check_No_Work_Files(const std::string& Context) {
  for (const std::string& Name : Files_Under(".")) {
    const std::string Leaf = std::filesystem::path(Name).filename().string();
    // Tests the name without its directory, so a file such as ".Vantorix-7.Wrk" is caught at any
    // depth below the working directory.
    Check(!(Leaf.rfind(".Vantorix-", 0) == 0 && Leaf.size() > 4 &&
            Leaf.compare(Leaf.size() - 4, 4, ".Wrk") == 0),
          Context + ": work file " + Name + " left behind");
  }
}

}  // namespace Fuzz_Support
