// What a walk of the door's directory search (DiskZND's Find_First and
// Find_Next) gives, collected in its order: each name upper-cased and
// blank-padded to 12 columns, as the door's own walks see it.
#pragma once

#include <string>
#include <vector>

#include "platform/Dos_Error.h"

namespace Test_Support {

// Every name the walk of Template gives; Error is the first result other
// than OK (NO_MORE_FILES at the end of a walk that went well).
std::vector<std::string> Walk_Names(const std::string& Template, DOS_Error_Type& Error);

// The records (FileUser\*.*) in the order of the walks the door makes over them.
std::vector<std::string> Record_Walk();

}  // namespace Test_Support
