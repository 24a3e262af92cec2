// The directories the program works in: the working directory and FileUser\.
//
// Each is opened once, at its first use, and every call on a file in it is
// made relative to its descriptor (openat, renameat, unlinkat, fstatat), so no
// host path is joined or walked again per call.
//
// DOS names ignore case; the host's do not. A directory's index maps every
// name, upper-cased, to its real spelling. It is read once, kept current by
// the program's own creates, renames and deletes, and read again only when
// the directory changed under it: on a name it does not hold, when the
// directory's modification time moved (or is too recent to tell). A name it
// holds is simply used; if that file has gone, the open says so and the name
// is looked for again. While this process holds the directory's creation lock
// nobody else creates names there, so the index alone answers a miss.
//
// A directory also owns its lock file (see Locks.h) and the state of the work
// files written in it (see Files.h).
//
// Whether a symbolic link among its names is followed is the directory's
// property (Follows_Links), not each caller's: the files in it are opened and
// told apart through Open and Stat below, which apply it, so that no open
// added later can forget it. (The work and lock files, made exclusively
// without following links, need no such rule.)
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Dos_Error.h"
#include "platform/Handle.h"

struct Directory_Type {
  Fd_Type Fd;
  std::string Host;  // "." or the host path below it ("fileuser"), for messages
  Directory_Type* Parent = nullptr;  // none for the working directory
  std::string Real;                  // its name in Parent
  dev_t Device = 0;
  ino_t Inode = 0;
  // False for every sub-directory: FileUser\ holds the records, named by
  // callers and the activity log, and a record that is a link must never read
  // or write the file it leads to. The working directory's own files may be
  // links: a board links its files into the door's directory.
  bool Follows_Links = true;
  unsigned Checked = 0;  // the wait for the caller after which it was last found in place

  // The index: upper-cased name -> its first spelling in directory order, and
  // the further spellings of names that occur in several cases.
  bool Indexed = false;
  std::unordered_map<std::string, std::string> Names;
  std::unordered_set<std::string> Other_Spellings;
  std::int64_t Indexed_Modified = 0;  // ns, the directory's time when it was read
  std::int64_t Indexed_At = 0;        // ns, the clock when it was read
  bool Creations_Locked = false;      // this process holds the creation lock
  std::vector<std::string> Leftover_Work;  // work-file names seen at the last read

  // The lock file (Locks.h), once opened: the file it is, how many this
  // process has used here, and each lock this process holds in it (position
  // -> F_RDLCK or F_WRLCK), to take again on a lock file that replaced it.
  Fd_Type Lock;
  dev_t Lock_Device = 0;
  ino_t Lock_Inode = 0;
  unsigned Lock_Generation = 0;
  std::map<off_t, short> Locks_Held;
  bool Writer_Known = false; // this process's liveness lock is held (Files.cpp)
  bool Sync_Pending = false; // holds replacements not yet synced

  // A traded file waiting to be the next work file (Files.h).
  Fd_Type Spare;
  std::string Spare_Name;
  std::string Spare_Job;  // the job whose work file it is ("" for this process's)
  std::uint64_t Spare_Size = 0;
  mode_t Spare_Mode = 0;

  Directory_Type() = default;
  Directory_Type(const Directory_Type&) = delete;
  Directory_Type& operator=(const Directory_Type&) = delete;
  ~Directory_Type();  // removes the spare work file
};

namespace Directory {

// The directory a DOS directory name stands for ("" the working directory,
// "FileUser\"), each component found without regard to case; opened at its
// first use and kept. Name_Error_Type (PATH_NOT_FOUND) when it does not exist.
Directory_Type& Of(const std::string& Dos_Directory);

// Splits "FileUser\FOO.ZIP" into "FileUser\" and "FOO.ZIP".
void Split(const std::string& Dos_Name, std::string& Dos_Directory, std::string& Leaf);

// Closes and forgets every directory: after a change of the working
// directory, or when a test makes a new board in the same place.
void Forget_All();

// The program waited for its caller: a directory may have been renamed or
// unmounted meanwhile, so each is looked for in its place again at its next
// use, and raises the name error of a missing directory when it is not there.
void Waited();

// The real name that Name stands for: the exact spelling when it exists, else
// a name equal to it without regard to case; "" when there is none.
std::string Find(Directory_Type& Dir, const std::string& Name);

// Opens Name (found as Find finds it; as spelt when it does not exist) with
// openat Flags and Mode, and O_NOFOLLOW where Dir follows no links (a link
// then fails with ELOOP); the descriptor, or -1 with errno set. A name the
// index held whose file has gone is looked for once more. Real is the name used.
int Open(Directory_Type& Dir, const std::string& Name, int Flags, mode_t Mode, std::string& Real);

// fstatat of the real name Real in Dir: of a link itself where Dir follows
// no links. 0, or -1 with errno set.
int Stat(const Directory_Type& Dir, const std::string& Real, struct stat& Info);

// The program's own changes, so that the index stays current without a read.
void Added(Directory_Type& Dir, const std::string& Real);
void Removed(Directory_Type& Dir, const std::string& Real);

// The names of the directory, read anew (the index is refreshed with them), in
// the directory's own order, with the file type of each as readdir gives it.
struct Name_Type {
  std::string Real;
  unsigned char Type = 0;  // DT_REG, DT_DIR, ..., DT_UNKNOWN
};
DOS_Error_Type Read(Directory_Type& Dir, std::vector<Name_Type>& Names);

// The DOS literal of a failed call on a name in Dir: ENOENT is PATH_NOT_FOUND
// when Dir itself has gone.
DOS_Error_Type Error_Of(Directory_Type& Dir, int Errno);

// Every directory opened so far.
std::vector<Directory_Type*> All();

// Host path of Name in Dir, for messages.
std::string Host_Of(const Directory_Type& Dir, const std::string& Name);

std::string Upper_Case(std::string Text);

}  // namespace Directory
