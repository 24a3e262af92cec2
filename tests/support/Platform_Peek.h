// What the platform's tests look at inside it: the spelling a DOS name
// resolves to, and whether a lock is held.
#pragma once

#include <string>

#include "platform/Locks.h"

namespace Test_Support {

// The host path ("fileuser/foo.zip") that a DOS name stands for: the real
// spelling the directory's index gives, or the name as spelt when there is
// none (also when the directory is missing).
std::string Host_Path(const std::string& Dos_Name);

inline bool Held(const Locks::Lock_Type& Lock) { return Lock.File != nullptr; }

}  // namespace Test_Support
