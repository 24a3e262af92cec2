/*
 * Turns the command line into one option and prints the texts that answer it. Option_Of only
 * classifies and hands back the argument that decided; the Put functions only print, so exit codes
 * and runs are the caller's business. Help and version go to standard output, the complaint about
 * an unknown option to standard error.
 */
#include "door/Usage.h"

#include <cstdio>
#include <string_view>

#include "platform/Console.h"

namespace Vantorix {

namespace {

const char* const Version_Text = "Vantorix v1.10\n";

// Shared by the help and the error message, and ends its own line because fputs adds no line end.
const char* const Usage_Line = "Usage: vantorix [--help | --version | --check]\n";

// Opens with an empty line to stand apart from Usage_Line, which Put_Help prints first. A new
// option has to be added here, in Usage_Line and in Option_Of.
const char* const Help_Text =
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
    "nightly with standard input from /dev/null. A maintenance run that did not\n"
    "complete exits with 1 and says why in a line on standard error.\n"
    "\n"
    "--check reads the files of both runs here and changes nothing: it prints a\n"
    "line for each file, what it holds and what the door will do with it, and\n"
    "exits with 0 when both runs would work on what they find, else with 1. Any\n"
    "other argument that begins with \"-\" prints the usage on standard error and\n"
    "exits with 2; arguments without \"-\" are ignored.\n"
    "\n"
    "Files: reads Vantorix.Cfg (settings), Vantorix.Use (the current files, for\n"
    "the SysOp's purge); writes Vantorix.Txt (the rated files) with the work\n"
    "file Vantorix.Tmp.\n"
    "\n"
    "The SysOp's log goes to syslog (ident vantorix, facility user), or is\n"
    "appended to the file that the environment variable VANTORIX_LOG names.\n"
    "See vantorix(8).\n";

}  // namespace

// Starts at 1 to skip the program's name and stops at the first argument with a dash: "2 --check
// --help" gives CHECK, and --help is not looked at. Given keeps its old value when the result is
// NONE.
Option_Type Option_Of(int Count, const char* const* Arguments, std::string& Given) {
  for (int Index = 1; Index < Count; ++Index) {
    const std::string_view Argument = Arguments[Index];
    if (!Argument.starts_with("-")) continue;
    // Set before the comparisons, so that an unknown option can be named in the error message. The
    // match is exact: "--Help" and a lone "-" are UNKNOWN.
    Given = Argument;
    if (Argument == "--help") return Option_Type::HELP;
    if (Argument == "--version") return Option_Type::VERSION;
    if (Argument == "--check") return Option_Type::CHECK;
    return Option_Type::UNKNOWN;
  }
  return Option_Type::NONE;
}

void Put_Help() {
  std::fputs(Usage_Line, stdout);
  std::fputs(Help_Text, stdout);
  std::fflush(stdout);
}

void Put_Version() {
  std::fputs(Version_Text, stdout);
  std::fflush(stdout);
}

void Put_Usage_Error(const std::string& Given) {
  // Given comes from outside, so it passes through Console::Printable before it reaches the
  // terminal.
  const std::string Text = "vantorix: unknown option " + Console::Printable(Given) + "\n" + Usage_Line +
                           "Without an option it runs the door in the current directory; --help says more.\n";
  std::fputs(Text.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace Vantorix
