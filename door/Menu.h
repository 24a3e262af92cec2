// The caller's visit: the main menu and its options.
#pragma once

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"

namespace Vantorix {

// Returns when the caller chooses 0, or when his input has ended.
void Menu(WC_Type::WC_User_Type& User, DoorZND::Door_Sys_Type& Door);

}  // namespace Vantorix
