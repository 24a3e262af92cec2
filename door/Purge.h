// Option 6: the SysOp's purge of records whose files are no longer on the board.
#pragma once

#include "bbsdata/DoorZND.h"

namespace Vantorix {

// The caller is the SysOp: his Name_Full equals SysopName of MakeWild.Dat,
// both trimmed, case ignored. False when MakeWild.Dat cannot be read.
bool Caller_Is_Sysop(const DoorZND::Door_Sys_Type& Door);

// Deletes every record whose name Vantorix.Use does not hold.
void Purge();

}  // namespace Vantorix
