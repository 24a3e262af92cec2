// Private to platform/: the work files of replacements, directory by
// directory. This state is the process's own and lives as long as the
// directory stays open (Directory::Forget_All drops it first): whether this
// process has swept the directory and holds its liveness lock there, whether
// it holds replacements not yet synced, and the traded old file kept to be
// the next work file (Files.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/Files.h"
#include "platform/Handle.h"

struct Directory_Type;

namespace Files_Work {

// The permission bits a new file gets: 0666 less the umask.
mode_t Created_Mode();

// Before the first work file in Dir: removes the work files of processes
// that are gone, then holds this process's liveness lock there.
void Start_In(Directory_Type& Dir);

// Makes File's work file in Dir for Job: the kept old file when it may serve
// (the job's own, nobody else has it open), else a new one. A job's file that
// is new (New_Target) is made without a name where the file system allows,
// and named at its close: no work name is made and removed for it, and the
// kept old file stays for the job's next replacement. Raises on a failure,
// Host naming the target.
void Make_Work_File(Directory_Type& Dir, const std::string& Job, const std::string& Host, bool New_Target,
                    Files::Replacement_Type& File);

// The old file of a trade, now named Name in Dir: kept as the next work file.
void Keep_Traded(Directory_Type& Dir, Fd_Type Fd, const std::string& Name, const std::string& Job,
                 std::uint64_t Size, mode_t Mode);

// Dir holds a replacement or an append that Sync_Pending makes durable.
void Sync_Later(Directory_Type& Dir);

}  // namespace Files_Work
