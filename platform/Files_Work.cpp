// The work files of replacements: the sweep of dead writers' leftovers, new
// work files, the traded old files kept as the next ones, and the syncs.
#include "platform/Files_Work.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/Directory.h"
#include "platform/Failures.h"
#include "platform/Locks.h"

namespace Files_Work {

namespace {

const std::string Work_Prefix = ".Vantorix-";
const std::string Work_Suffix = ".Wrk";

// Names tried for a new work file before giving up: each tries the next
// serial, and a name is taken only by a leftover of an earlier process of the
// same pid, which left at most the few replacements it had open at its end.
constexpr int Work_Attempts = 64;

// What this process keeps on one directory.
struct Dir_Work_Type {
  Directory_Type& Dir;
  bool Started = false;       // swept, and this process's liveness lock held
  bool Sync_Pending = false;  // holds replacements or appends not yet synced
  // A traded file waiting to be the next work file.
  Fd_Type Spare;
  std::string Spare_Name;
  std::string Spare_Job;  // the job whose work file it is ("" for this process's)
  std::uint64_t Spare_Size = 0;
  mode_t Spare_Mode = 0;
  bool No_Unnamed = false;  // the file system makes no unnamed files here

  explicit Dir_Work_Type(Directory_Type& Dir) : Dir(Dir) {}
  Dir_Work_Type(const Dir_Work_Type&) = delete;
  Dir_Work_Type& operator=(const Dir_Work_Type&) = delete;
  ~Dir_Work_Type() { Drop_Spare(); }

  // Gives the kept old file up: a reader may still have it open, and goes on
  // reading its bytes.
  void Drop_Spare() {
    if (!Spare.Open()) return;
    Spare.Reset();
    Directory::Unlink(Dir, Spare_Name);
    Spare_Name.clear();
  }
};

struct Work_State_Type {
  unsigned Serial = 0;  // of the last work file named, in any directory
  std::map<Directory_Type*, Dir_Work_Type> Dirs;
};

void Drop_All();

// Never ended with the statics: the directories' registry drops it, while
// they are still open (Directory::On_Forget).
Work_State_Type& State() {
  static Work_State_Type* const The_State = [] {
    Directory::On_Forget(&Drop_All);
    return new Work_State_Type;
  }();
  return *The_State;
}

void Drop_All() { State().Dirs.clear(); }

Dir_Work_Type& Of(Directory_Type& Dir) { return State().Dirs.try_emplace(&Dir, Dir).first->second; }

// The pid, read once per process; a forked child reads its own.
pid_t Cached_Pid = 0;
pid_t Own_Pid() {
  static const bool Reset_In_Children = pthread_atfork(nullptr, nullptr, [] { Cached_Pid = 0; }) == 0;
  (void)Reset_In_Children;
  if (Cached_Pid == 0) Cached_Pid = getpid();
  return Cached_Pid;
}

// ".Vantorix-<pid>.Wrk" or ".Vantorix-<pid>-<n>.Wrk": the pid, else 0 (a
// job's own work file, or another name).
pid_t Writer_Of(const std::string& Name) {
  if (Name.size() <= Work_Prefix.size() + Work_Suffix.size() || !Name.starts_with(Work_Prefix) ||
      !Name.ends_with(Work_Suffix))
    return 0;
  const std::string Middle = Name.substr(Work_Prefix.size(), Name.size() - Work_Prefix.size() - Work_Suffix.size());
  if (Middle.empty() || Middle.find_first_not_of("0123456789-") != std::string::npos || Middle[0] == '-') return 0;
  return static_cast<pid_t>(std::atol(Middle.c_str()));
}

// Whether nobody else has the file of Fd open, and nobody can open it until
// Fd is closed: a write lease is granted only to a file's only opener, and
// any later open waits for its holder to close. A lease broken by such an
// open would signal SIGIO, whose default ends a process: it is ignored.
// Where leases are not to be had (a network file system), the answer is no.
bool Alone_With(const Fd_Type& Fd) {
  static const bool Ignoring = signal(SIGIO, SIG_IGN) != SIG_ERR;
  (void)Ignoring;
  return fcntl(Fd.Fd, F_SETLEASE, F_WRLCK) == 0;
}

}  // namespace

mode_t Created_Mode() {
  static const mode_t Mode = [] {
    const mode_t Mask = umask(0);
    umask(Mask);
    return static_cast<mode_t>(0666 & ~Mask);
  }();
  return Mode;
}

void Start_In(Directory_Type& Dir) {
  Dir_Work_Type& Work = Of(Dir);
  if (Work.Started) return;
  Work.Started = true;
  // The work files seen when the directory was last read.
  std::vector<std::pair<pid_t, std::string>> Leftovers;
  for (const std::string& Name : Dir.Dot_Names)
    if (const pid_t Pid = Writer_Of(Name); Pid > 0) Leftovers.emplace_back(Pid, Name);
  const pid_t Own = Own_Pid();
  std::set<pid_t> Swept;
  for (const auto& [Pid, Name] : Leftovers) {
    if (!Swept.insert(Pid).second) continue;
    if (!Locks::Try_Dead_Process(Dir, Pid)) continue;
    for (const auto& [Its, Other] : Leftovers)
      if (Its == Pid) Directory::Unlink(Dir, Other);
    if (Pid != Own) Locks::Release_Process(Dir, Pid);
  }
  Locks::Hold_Process(Dir, Own);
}

void Make_Work_File(Directory_Type& Dir, const std::string& Job, const std::string& Host, bool New_Target,
                    Files::Replacement_Type& File) {
  Dir_Work_Type& Work = Of(Dir);
  if (New_Target && !Job.empty() && !Work.No_Unnamed) {
    Fd_Type Fd(Directory::Create_Unnamed(Dir, O_RDWR | O_CLOEXEC, 0666));
    if (Fd.Open()) {
      File.Job = Job;
      File.Out.Host = Host;
      File.Out.Fd = std::move(Fd);
      File.Out.Work = Files::Work_Name_Type(Dir, "");
      File.Work_Mode = Created_Mode();
      File.Unnamed = true;
      return;
    }
    Work.No_Unnamed = true;  // not here: the named way from now on
  }
  if (Work.Spare.Open() &&
      !(Work.Spare_Job == Job && Alone_With(Work.Spare) && lseek(Work.Spare.Fd, 0, SEEK_SET) == 0))
    Work.Drop_Spare();
  File.Job = Job;
  File.Out.Host = Host;
  if (Work.Spare.Open()) {
    File.Out.Fd = std::move(Work.Spare);
    File.Out.Work = Files::Work_Name_Type(Dir, std::move(Work.Spare_Name));
    File.Work_Size = Work.Spare_Size;
    File.Work_Mode = Work.Spare_Mode;
    return;
  }
  Work_State_Type& State = Files_Work::State();
  for (int Attempt = 0; Attempt < Work_Attempts; ++Attempt) {
    const std::string Name = Work_Prefix + (Job.empty() ? std::to_string(Own_Pid()) : Job) + "-" +
                             std::to_string(++State.Serial) + Work_Suffix;
    Fd_Type Fd(Directory::Create_New(Dir, Name, O_WRONLY | O_CLOEXEC, 0666));
    if (!Fd.Open() && errno == EEXIST) continue;  // a leftover of a same-pid process not yet gone
    if (!Fd.Open()) {
      const int Error = errno;
      Failures::Raise(Host, Directory::Error_Of(Dir, Error), Error);
    }
    File.Out.Fd = std::move(Fd);
    File.Out.Work = Files::Work_Name_Type(Dir, Name);
    File.Work_Mode = Created_Mode();
    return;
  }
  Failures::Raise(Host, DOS_Error_Type::FILE_ALREADY_EXISTS, EEXIST);
}

void Keep_Traded(Directory_Type& Dir, Fd_Type Fd, const std::string& Name, const std::string& Job,
                 std::uint64_t Size, mode_t Mode) {
  Dir_Work_Type& Work = Of(Dir);
  Work.Drop_Spare();
  Work.Spare = std::move(Fd);
  Work.Spare_Name = Name;
  Work.Spare_Job = Job;
  Work.Spare_Size = Size;
  Work.Spare_Mode = Mode;
}

void Sync_Later(Directory_Type& Dir) { Of(Dir).Sync_Pending = true; }

}  // namespace Files_Work

namespace Files {

void Sync_Pending() {
  // On Linux a syncfs gives every file of its file system what an fsync each
  // would, with one flush of the disk's cache instead of one per file.
  std::set<dev_t> Synced;
  for (auto& [Key, Work] : Files_Work::State().Dirs) {
    if (!Work.Sync_Pending) continue;
    Work.Sync_Pending = false;
    struct stat Info {};
    if (fstat(Work.Dir.Fd.Fd, &Info) == 0 && Synced.count(Info.st_dev)) continue;
    if (syncfs(Work.Dir.Fd.Fd) == 0) {
      Synced.insert(Info.st_dev);
    } else {
      fsync(Work.Dir.Fd.Fd);
    }
  }
}

void Drop_Traded() {
  for (auto& [Key, Work] : Files_Work::State().Dirs) Work.Drop_Spare();
}

void Remove_Job_Files(const std::string& Dos_Directory, const std::string& Job) {
  Directory_Type& Dir = Directory::Of(Dos_Directory);
  std::vector<Directory::Name_Type> Names;
  if (Directory::Read(Dir, Names) != 0) return;
  const std::string Prefix = ".Vantorix-" + Job + "-";
  for (const Directory::Name_Type& Name : Names)
    if (Name.Real.starts_with(Prefix) && Name.Real.ends_with(".Wrk")) Directory::Unlink(Dir, Name.Real);
}

}  // namespace Files
