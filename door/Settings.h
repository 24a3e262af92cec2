// The SysOp's settings, read from Vantorix.Cfg once at start-up.
#pragma once

#include "bbsdata/Eval_Record.h"  // Bias_Count

namespace Vantorix {

// Downloads credited for a first vote; the fraction is paid by chance.
inline double Evaluation_Compensation = 1.1;

// Minutes a caller may type nothing before the door ends his visit; 0: no limit.
inline int Idle_Limit_Minutes = 5;

// Line 2 is the compensation, line 3 the bias count, line 4 the idle limit
// (whole minutes 0-60); every problem leaves the defaults, nothing is shown,
// and the SysOp's log says which line fell back.
void Read_Settings();

}  // namespace Vantorix
