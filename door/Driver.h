// The program driver: the module's start-up constants and Vantorix::Main,
// which chooses between a caller's visit and the unattended maintenance run.
#pragma once

#include <string>

#include "bbsdata/Eval_Record.h"  // FileUser_Dir
#include "bbsdata/Product.h"      // Banner

namespace Vantorix {

inline const std::string Activity_Log_Name = "Activity.Log";
inline const std::string Cfg_Name = "Vantorix.Cfg";
inline const std::string Log_Name = "Vantorix.Log";
inline const std::string Tmp_Name = "Vantorix.Tmp";
inline const std::string Txt_Name = "Vantorix.Txt";
inline const std::string Use_Name = "Vantorix.Use";
inline const std::string User_Rec_Name = "UserRec.Bin";

// Never lets a failure escape: the outer handler reports it, waits five
// seconds and returns, so the program always ends normally. The exit
// status: 1 for a maintenance run that did not complete (its scan ended
// early, its listing could not be finished, or a failure ended it), which
// then says why in one line on standard error; else 0.
int Main();

// The whole program, as its main function runs it: --help, --version and
// --check answered (touching nothing), any other argument that begins with
// "-" refused with 2 (a mistyped option must not start a run), other
// arguments ignored; or the console started, Main run with nothing escaping
// it, and the console restored. The exit status.
int Run(int Count, char** Arguments);

}  // namespace Vantorix
