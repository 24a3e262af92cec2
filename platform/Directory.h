// The directories the program works in: the working directory and FileUser\.
//
// Each is opened once, at its first use, and every call on a file in it is
// made relative to its descriptor (openat, renameat, unlinkat, fstatat), so no
// host path is joined or walked again per call. The open directories are one
// registry for the whole process, because DOS names are: they are resolved
// against the process's working directory, which every part of the program
// shares, and a directory's index serves every caller that names a file in it.
//
// DOS names ignore case; the host's do not. A directory's index maps every
// name, upper-cased, to its real spelling. It is read once and answers every
// name it holds; a name it does not hold is looked for again (the directory
// read anew) only when the directory may have changed under it, which its
// modification time tells: the index holds the time it is current as of.
//
// The program's own changes (Create, Create_New, Unlink, Rename, Exchange)
// are made here and nowhere else, and each updates the index where it is
// made. Each also keeps the index trusted: when, right before the change,
// the directory's time is still the index's, the time right after it is the
// index's new one. So a run that makes thousands of files in one directory
// (the listing's area work files) reads it once, not once per file. A change
// by another process moves the time away from the index's, before our look or
// after the change, and the next miss reads the directory again; what cannot
// be told apart is a change by another process in the microseconds between
// our look and our change, or within the clock tick of our change, both
// showing the time of ours. Such a change is seen at the next read, that is,
// once the time next differs from the index's. (Two processes creating one
// name race by nature; what the program creates in a shared directory are
// work files of names of its own.)
//
// A read right after a change may miss one made in the same clock tick (a
// coarse file-system clock): an index read within Racy of the time it got is
// not settled, and is read again at its next miss; our own changes trust the
// index only when it is settled. An index read at the time of our own last
// change is settled, as an index our change updated would be.
//
// While this process holds the directory's creation lock nobody else creates
// names there (Locks.h), so the index alone answers a miss (Sole_Creator).
//
// Whether a symbolic link among its names is followed is the directory's
// property (Follows_Links), not each caller's: the files in it are opened and
// told apart through Open, Create and Stat below, which apply it, so that no
// open added later can forget it. (The work and lock files, made exclusively
// without following links, need no such rule.)
//
// Calls on the host return 0 or -1 with errno set, as the host's own do;
// the callers raise (Failures.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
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
  bool To_Check = false;  // to be found in its place again at its next use (Look_Again)

  // The index: upper-cased name -> its first spelling in directory order, and
  // the further spellings of names that occur in several cases.
  bool Indexed = false;
  std::unordered_map<std::string, std::string> Names;
  std::unordered_set<std::string> Other_Spellings;
  std::int64_t Indexed_Modified = 0;  // ns, the directory's time the index is current as of
  bool Settled = false;               // no change of that time's clock tick can be missing
  std::int64_t Own_Change = -1;       // ns, the directory's time after our last change
  bool Sole_Creator = false;          // this process holds the creation lock
  std::vector<std::string> Dot_Names; // names beginning with "." at the last read

  Directory_Type() = default;
  Directory_Type(const Directory_Type&) = delete;
  Directory_Type& operator=(const Directory_Type&) = delete;
};

namespace Directory {

// The directory a DOS directory name stands for ("" the working directory,
// "FileUser\"), each component found without regard to case; opened at its
// first use and kept. Name_Error_Type (PATH_NOT_FOUND) when it does not exist.
Directory_Type& Of(const std::string& Dos_Directory);

// Why a directory could not be had: what Of raises.
struct Missing_Type {
  std::string Host;
  DOS_Error_Type Error = DOS_Error_Type::OK;
  int Errno = 0;
};

// Of for callers to which a directory that cannot be had is an answer (a walk
// without its lock, a DOS service's literal): nullptr then, and Why says why.
Directory_Type* If_There(const std::string& Dos_Directory, Missing_Type& Why);

// Splits "FileUser\FOO.ZIP" into "FileUser\" and "FOO.ZIP".
void Split(const std::string& Dos_Name, std::string& Dos_Directory, std::string& Leaf);

// Closes and forgets every directory: after a change of the working
// directory, or when a test makes a new board in the same place. Whoever keeps
// state on the directories drops it first (On_Forget).
void Forget_All();
void On_Forget(void (*Drop)());

// Whoever waited for the caller calls this: a directory may have been renamed
// or unmounted meanwhile, so each is looked for in its place again at its
// next use, and raises the name error of a missing directory when it is not
// there.
void Look_Again();

// The real name that Name stands for: the exact spelling when it exists, else
// a name equal to it without regard to case; "" when there is none.
std::string Find(Directory_Type& Dir, const std::string& Name);

// Opens the existing file Name (found as Find finds it) with openat Flags, and
// O_NOFOLLOW where Dir follows no links (a link then fails with ELOOP); the
// descriptor, or -1 with errno set (ENOENT when there is none). A name the
// index held whose file has gone is looked for once more. Real is the name used.
int Open(Directory_Type& Dir, const std::string& Name, int Flags, std::string& Real);

// Open with O_CREAT: an existing file found as Find finds it, or a new one of
// Name's spelling.
int Create(Directory_Type& Dir, const std::string& Name, int Flags, mode_t Mode, std::string& Real);

// Makes the file Name, exactly so spelt, exclusively and without following a
// link (O_CREAT | O_EXCL | O_NOFOLLOW added to Flags).
int Create_New(Directory_Type& Dir, const std::string& Name, int Flags, mode_t Mode);

// A new file of Dir without a name yet (O_TMPFILE), that Link names once it
// is whole; the descriptor, or -1 with errno set (EOPNOTSUPP or EISDIR where
// the file system makes no such files, ENOSYS where it cannot be named later).
int Create_Unnamed(Directory_Type& Dir, int Flags, mode_t Mode);

// Names the unnamed file Fd of Dir Name, which must not exist (EEXIST).
int Link(Directory_Type& Dir, int Fd, const std::string& Name);

// Removes the real name Real.
int Unlink(Directory_Type& Dir, const std::string& Real);

// Renames the real name Old_Real of From to New_Name in To: over an existing
// New_Name when Replace, else never (EEXIST, even should another process make
// it meanwhile).
int Rename(Directory_Type& From, const std::string& Old_Real, Directory_Type& To, const std::string& New_Name,
           bool Replace);

// Exchanges the files of the real names A and B (both there).
int Exchange(Directory_Type& Dir, const std::string& A, const std::string& B);

// fstatat of the real name Real in Dir: of a link itself where Dir follows
// no links. 0, or -1 with errno set.
int Stat(const Directory_Type& Dir, const std::string& Real, struct stat& Info);

// While Sole_Creator (this process holds the creation lock), the index, read
// anew once now, answers every question of existence without a look at the
// directory.
void Trust_Index(Directory_Type& Dir, bool Sole_Creator);

// The names of the directory, read anew (the index is refreshed with them), in
// the directory's own order, with the file type of each as readdir gives it.
// 0, or the errno of the failure.
struct Name_Type {
  std::string Real;
  unsigned char Type = 0;  // DT_REG, DT_DIR, ..., DT_UNKNOWN
};
int Read(Directory_Type& Dir, std::vector<Name_Type>& Names);

// The DOS literal of a failed call on a name in Dir: ENOENT is PATH_NOT_FOUND
// when Dir itself has gone.
DOS_Error_Type Error_Of(Directory_Type& Dir, int Errno);

// Host path of Name in Dir, for messages.
std::string Host_Of(const Directory_Type& Dir, const std::string& Name);

std::string Upper_Case(std::string Text);

}  // namespace Directory
