// Advisory locks for several nodes working over one shared FileUser\ (linked
// in or mounted), and a maintenance run beside them. All are kernel locks on
// open file descriptions: a holder that dies, even by SIGKILL, takes its lock
// with it, and two holders in one process exclude each other as two processes do.
//
// A record that exists is locked on itself. Records are replaced by rename,
// so a taker counts the lock only once the record's name still names the file
// it locked; a waiter that gets the lock of a file just renamed over or
// deleted takes the new one (or finds the record gone). Names that differ only
// in case name the same record, so they lock the same file.
//
// A record that does not exist yet is locked by its name: the lock file
// ".Record-<NAME>.Lck" beside it, the name in upper case, so that two runs
// creating it in different spellings take turns and the second merges into
// what the first created. Such a holder creates the record (in one rename)
// and is done: once the record exists, its own lock is what counts. The walk
// of a resort or a purge locks ".Walk.Lck", the scan's run ".Create.Lck".
// Lock files are dot-names (no walk lists them) inside the record directory
// (shared by whoever shares the directory); the holder removes its lock file
// before it lets go, so none stays after a normal run, and one that a crash
// left behind is simply taken and removed by the next holder, never a blocker.
//
// When nothing can be locked (no such directory, a read-only one, a record we
// may not open for writing) the lock is not held and the caller goes on:
// whatever it then does there fails by itself, exactly as it would without
// locks, or cannot collide with a writer anyway.
#pragma once

#include <string>

namespace Locks {

// A lock held until Release or the end of the object (or of the process).
struct Lock_Type {
  int Fd = -1;
  std::string Directory;  // a lock file's host directory
  std::string Leaf;       // and its name; empty when the record itself is locked

  Lock_Type() = default;
  Lock_Type(const Lock_Type&) = delete;
  Lock_Type& operator=(const Lock_Type&) = delete;
  ~Lock_Type();
};

// Waits for the exclusive lock of the record Dos_Record_Path ("FileUser\FOO.ZIP")
// and takes it: held for a whole read-modify-write, creation or delete of that
// record. While it is held the record is not replaced, created or deleted by
// another holder.
void Lock_Record(Lock_Type& Lock, const std::string& Dos_Record_Path);

// Waits for the walk lock of the record directory Dos_Directory ("FileUser\")
// and takes it: held by a resort or a purge for its whole walk.
void Lock_Walk(Lock_Type& Lock, const std::string& Dos_Directory);

// Waits for the creation lock of the record directory Dos_Directory and takes
// it: held by the scan, the only creator of records, for its whole run. While
// it is held nobody else creates a record there, so this process's own listing
// of the directory, read anew once the lock is taken and kept current by its
// own changes, tells whether a record exists in another spelling; without it,
// every record created means reading the whole directory.
void Lock_Creations(Lock_Type& Lock, const std::string& Dos_Directory);

// True while Lock is held.
bool Held(const Lock_Type& Lock);

// Releases Lock; releasing a lock not held does nothing.
void Release(Lock_Type& Lock);

}  // namespace Locks
