// Private to platform/: host path helpers and the cached case-insensitive
// listings of directories behind Files::Host_Path.
#pragma once

#include <string>

#include "platform/Dos_Error.h"

namespace Name_Cache {

// The name in Directory ("." for the working directory) that equals Name when
// case is ignored; "" when there is none. Re-reads the listing only when the
// directory changed since it was read (or may have changed unseen).
std::string Match(const std::string& Directory, const std::string& Name);

// Keep a cached listing current after our own create, delete or rename.
void Added(const std::string& Directory, const std::string& Name);
void Removed(const std::string& Directory, const std::string& Name);
// Drop the listing of Directory: the next miss reads it anew.
void Forget(const std::string& Directory);

// "a/b/c" -> "a/b"; "c" -> ".".
std::string Directory_Of(const std::string& Host);
// "a/b/c" -> "c".
std::string Leaf_Of(const std::string& Host);
// Directory "." joins to the bare name.
std::string Join(const std::string& Directory, const std::string& Name);
std::string Upper_Case(std::string Text);

// The DOS literal of a failed call on Host: ENOENT is PATH_NOT_FOUND when the
// directory that should hold Host is missing.
DOS_Error_Type Error_Of(int Errno_Value, const std::string& Host);

}  // namespace Name_Cache
