// The download compensation for a caller's first Yes or No on a download.
#pragma once

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"

namespace Vantorix {

// Shows the calculation, lowers the Downloads counters of both records in
// memory by the compensation, thanks the caller and waits for ENTER. The
// fraction of the compensation is paid as one more download when the clock's
// hundredths do not exceed it in percent.
void Compensate(WC_Type::WC_User_Type& User, DoorZND::Door_Sys_Type& Door);

// The same with the random percentage (0..99) given instead of read from the
// clock.
void Compensate(WC_Type::WC_User_Type& User, DoorZND::Door_Sys_Type& Door, int Random);

}  // namespace Vantorix
