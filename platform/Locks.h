// Locks for several nodes working over one shared FileUser\ (linked in or
// mounted), and a maintenance run beside them.
//
// Each directory has one lock file, ".Vantorix.Lck" (a dot-name: no walk
// lists it), made once and left in place. Every lock is a kernel byte-range
// lock on an open file description of it, so a holder that dies, even by
// SIGKILL, takes its locks with it, and taking or letting go costs one call
// (and a look that the file is still the one in place) and no change to the
// directory. Positions:
//
//   0                 the walk lock: a resort or a purge, for its whole walk
//   1                 the creation lock: the scan, the only creator of records
//   2^20 + pid        shared by a live process that has work files there
//   2^32 + h          a record, h = hash of its name in upper case mod 2^31
//
// Names that differ only in case are the same record and the same position;
// two records whose names share a position only take turns. A record's lock
// does not depend on the record: it can be taken before the record exists,
// by a process that may not write the record itself, and holds across the
// rename that replaces it. A waiter ends its wait when the caller is gone
// (SIGHUP, SIGTERM).
//
// A lock file removed or replaced while others hold locks on it (a SysOp
// clearing dot files) would let two holders in: each lock is taken on the
// file in place, and when the file open is found to be another, every lock
// this process holds in that directory is taken again on the one in place
// (so others see its liveness there too). What a holder read before that may
// have been changed meanwhile by a holder of the new file, so a holder asks
// Still_In_Place right before it relies on its lock.
//
// What this process holds in each directory's lock file is its own state, one
// open description of the file per directory for the whole process: kernel
// locks of one description never conflict with each other, and the positions
// held are what must be taken again on a lock file that replaced it. It lasts
// while the directory stays open (Directory::Forget_All drops it first).
//
// The lock file has the directory's write permissions, so that nodes under
// different accounts sharing a group-writable FileUser\ can all lock: its
// owner's processes put them right each time they open it (the directory may
// have been made group-writable after the file).
#pragma once

#include <sys/types.h>

#include <string>

struct Directory_Type;

namespace Locks {

// The lock file of one directory as this process has it open (Locks.cpp).
struct Lock_File_Type;

// A lock held until Release or the end of the object.
struct Lock_Type {
  Lock_File_Type* File = nullptr;  // where it is held; none when not held
  off_t Position = -1;
  unsigned Generation = 0;  // the lock file it was last taken on

  Lock_Type() = default;
  Lock_Type(const Lock_Type&) = delete;
  Lock_Type& operator=(const Lock_Type&) = delete;
  ~Lock_Type();
};

// Waits for the exclusive lock of the record Dos_Record_Path ("FileUser\FOO.ZIP")
// and takes it, for a whole read-modify-write, creation or delete. A record
// whose lock cannot be taken is not to be written: the failure is raised
// (a name error when the directory is missing).
void Lock_Record(Lock_Type& Lock, const std::string& Dos_Record_Path);

// Asked right before the holder relies on Lock (the rename or delete of its
// record): true when it has been held on the lock file in place since it was
// taken (or is not held). False when the lock file was removed or replaced
// meanwhile: the lock is then taken again on the one in place (waited for),
// and the holder does its read-modify-write again. When it cannot be taken
// again, the failure is raised as by Lock_Record.
bool Still_In_Place(Lock_Type& Lock);

// The walk lock of the record directory Dos_Directory ("FileUser\"). Only
// readers and deleters that lock each record hold it, so when it cannot be
// taken (a read-only directory) the walk goes on without it.
void Lock_Walk(Lock_Type& Lock, const std::string& Dos_Directory);

// The creation lock of Dos_Directory; taken as the walk lock is. While it is
// held, the directory's index is read anew once and then answers every
// question of existence without a look at the directory. Not taken again
// (Lock stays not held) while an outer holder of this process has it.
void Lock_Creations(Lock_Type& Lock, const std::string& Dos_Directory);

// Where the lock of the record Name lies in its directory's lock file.
off_t Record_Position(const std::string& Name);

// Releasing a lock not held does nothing.
void Release(Lock_Type& Lock);

// Where the liveness lock of process Pid lies in a lock file.
off_t Process_Position(pid_t Pid);

// For the work files (Files_Work.cpp): the shared liveness lock of process Pid in Dir (waited for),
// and the test whether a process of that pid is alive there, which, when not,
// holds its position exclusively until Release_Process. Only a position found
// free on the lock file in place shows a process gone.
bool Hold_Process(Directory_Type& Dir, pid_t Pid);
bool Try_Dead_Process(Directory_Type& Dir, pid_t Pid);
void Release_Process(Directory_Type& Dir, pid_t Pid);

}  // namespace Locks
