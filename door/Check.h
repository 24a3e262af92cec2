// vantorix --check: run in a board's directory, it reads every file that a
// maintenance run and a caller run would read, with the door's own readers,
// and prints one line per file on standard output: what it holds and what
// the door will do with it. It writes nothing: no file, no lock file, no line
// of the SysOp's log (what a run would log is told in the lines instead).
#pragma once

namespace Vantorix {

// The exit status: 0 when both runs would work on what they find, 1 when a
// file keeps one from working (its line says "error:").
int Check();

}  // namespace Vantorix
