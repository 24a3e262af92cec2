// Option 3: the caller rates a file that he downloaded.
#pragma once

#include <string>

#include "bbsdata/DoorZND.h"
#include "bbsdata/WC_Type.h"

namespace Vantorix {

// Asks for the file (Selected_File, 12 characters, is the default answer and
// is cleared when the caller names exactly it), checks his download in the
// file's record and asks Yes, No or Abstain. A changed answer is stored; a
// first Yes or No earns the compensation. A name that could not name a
// record safely is reported as not found.
void Evaluate_File(std::string& Selected_File, WC_Type::WC_User_Type& User,
                   DoorZND::Door_Sys_Type& Door);

}  // namespace Vantorix
