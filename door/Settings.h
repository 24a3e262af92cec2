// The SysOp's two settings, read from Vantorix.Cfg once at start-up.
#pragma once

namespace Vantorix {

// Downloads credited for a first vote; the fraction is paid by chance.
inline double Evaluation_Compensation = 1.1;
// Votes a file needs before its rating is the plain share of Yes votes.
inline int Bias_Count = 30;

// Line 2 is the compensation, line 3 the bias count; every problem leaves
// the defaults, and nothing is reported.
void Read_Settings();

}  // namespace Vantorix
