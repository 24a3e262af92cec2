// The SysOp's two settings, read from Vantorix.Cfg once at start-up.
#pragma once

#include "bbsdata/Eval_Record.h"  // Bias_Count

namespace Vantorix {

// Downloads credited for a first vote; the fraction is paid by chance.
inline double Evaluation_Compensation = 1.1;

// Line 2 is the compensation, line 3 the bias count; every problem leaves
// the defaults, and nothing is reported.
void Read_Settings();

}  // namespace Vantorix
