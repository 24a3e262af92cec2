// The caller's visit: the main menu and its options.
#pragma once

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"

namespace Vantorix {

// Shows the menu and runs the chosen options until the caller chooses 0, or
// until his input has ended (treated as 0, so the account is still saved).
// Failures inside an option pass on to the driver's outer handler.
void Menu(WC_Type::WC_User_Type& User, DoorZND::Door_Sys_Type& Door);

}  // namespace Vantorix
