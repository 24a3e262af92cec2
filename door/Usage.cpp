/*
 * Prints one of two fixed texts when an argument asks for it and reports whether it did, which
 * lets main return before the console is started.
 */
#include "door/Usage.h"

#include <cstdio>
#include <string_view>

namespace Vantorix {

namespace {

const char* const Version_Text = "Vantorix v1.10\n";

const char* const Help_Text =
    "Usage: vantorix [--help | --version]\n"
    "\n"
    "A door for a bulletin-board system: callers rate the files they downloaded,\n"
    "and every file is ranked by its ratings. It works in its current directory.\n"
    "\n"
    "With Door.Sys and UserRec.Bin there (written by the board for a caller), it\n"
    "runs the caller's visit on standard input and output, and writes the\n"
    "caller's download count back to UserRec.Bin. Without them it runs the\n"
    "unattended maintenance run: it scans Activity.Log into the evaluation\n"
    "records in FileUser/ (which must exist), notes the time in Vantorix.Log, and\n"
    "writes AllFiles.Txt from MakeWild.Dat, AllFiles.Dat and FileArea.Dat. Run it\n"
    "nightly with standard input from /dev/null.\n"
    "\n"
    "Files: reads Vantorix.Cfg (settings), Vantorix.Use (the current files, for\n"
    "the SysOp's purge); writes Vantorix.Txt (the rated files) with the work\n"
    "file Vantorix.Tmp.\n"
    "\n"
    "The SysOp's log goes to syslog (ident vantorix, facility user), or is\n"
    "appended to the file that the environment variable VANTORIX_LOG names.\n"
    "See vantorix(8).\n";

}  // namespace

// Takes the count and arguments as main gets them, so the search begins at 1, past the program's
// name. The match must be exact: --HELP or --help=x goes by unnoticed. With --version --help the
// version is printed and the second argument is not looked at.
bool Answer_Options(int Count, const char* const* Arguments) {
  for (int Index = 1; Index < Count; ++Index) {
    const std::string_view Argument = Arguments[Index];
    if (Argument == "--help" || Argument == "--version") {
      // fputs adds no line end, so both texts carry their own.
      std::fputs(Argument == "--help" ? Help_Text : Version_Text, stdout);
      std::fflush(stdout);
      return true;
    }
  }
  return false;
}

}  // namespace Vantorix
