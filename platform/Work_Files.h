// Atomic replacement of a file by new content, through a work file unique to
// the process, so that there is no moment at which the old file is missing.
//
// A process's work file in a directory is ".Vantorix-<pid>.Wrk". Its writer
// holds a kernel lock on it for as long as the name is its own, so a work file
// whose lock is free was left by a process that died before its rename: the
// first work file a process opens in a directory removes every such leftover
// there. A live writer's file is never touched, whatever its pid means on
// another node or after the pid was reused.
#pragma once

#include <string>

namespace Work_Files {

// Writes Content (bytes, line ends included) to a work file in the working
// directory, or beside the directory that holds Dos_Name when that is on
// another file system, or as the last way inside it (a mount root), and
// renames it over Dos_Name. With Sync the work
// file is synced before the rename and the directory after it; without, the
// file waits for Sync_Pending. On failure the old file is untouched, the work
// file removed, and a Failure_Type names the DOS error.
void Replace_Text(const std::string& Dos_Name, const std::string& Content, bool Sync);

// Syncs every file this process replaced without Sync, then their directories:
// one sync at the end of a job that rewrote many files (a sync of each file
// system that holds them, else each file and directory on its own).
void Sync_Pending();

// Syncs a file that was written in place, then its directory. Failures are not
// reported: the file was already written.
void Sync_File(const std::string& Dos_Name);

// For platform/: the process's work file in a host directory, created empty
// with Mode (and the umask) and locked.
struct Work_File_Type {
  int Fd = -1;
  std::string Path;  // host path
};

// 0, or the errno of the failure (Work not open).
int Open_Work(Work_File_Type& Work, const std::string& Directory, unsigned Mode);

// Closes the work file; with Remove it is deleted first (the replacement failed).
// After a successful rename Remove is false: the name is no longer the work file's.
void Close_Work(Work_File_Type& Work, bool Remove);

}  // namespace Work_Files
