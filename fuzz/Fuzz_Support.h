// What every fuzz target shares: its scratch directory, a console fed from
// the input and written to /dev/null, the checks that end a run loudly, and
// plain models of the text files the targets compare the program against.
#pragma once

#include <string>
#include <vector>

namespace Fuzz_Support {

// Works in the process's own scratch directory (made and entered on the first
// call, removed at exit) and empties it, so that every input starts alike.
// The program's settings and scan time are put back to their start values.
void Fresh_Start();

// While alive, fd 0 reads Input (then end of input) and fd 1 goes to
// /dev/null; both are restored afterwards.
struct Console_Feed_Type {
  explicit Console_Feed_Type(const std::string& Input = "");
  ~Console_Feed_Type();
  Console_Feed_Type(const Console_Feed_Type&) = delete;
  Console_Feed_Type& operator=(const Console_Feed_Type&) = delete;
  int Saved_In = -1;
  int Saved_Out = -1;
};

// A broken property: the message (and the input's name, when one was given)
// goes to stderr and the process aborts, which libFuzzer reports as a crash
// and a test run as a failed test.
[[noreturn]] void Fail(const std::string& What);
void Name_Input(const std::string& Name);
inline void Check(bool Holds, const std::string& What) {
  if (!Holds) Fail(What);
}

// The input cut at the first Parts - 1 occurrences of Separator; missing parts
// are empty. Separator is "@@@@" so that hand-written seeds stay readable.
inline const std::string Separator = "@@@@";
std::vector<std::string> Split(const std::string& Input, std::size_t Parts);
// Whether Input holds at least Count separators.
bool Has_Parts(const std::string& Input, std::size_t Count);

// The lines of a text file's bytes as the platform reads them: the Ctrl-Zs
// that end the file are no text, a line ends at LF, one CR before that LF (or
// before the end) belongs to the line end, and an empty rest after the last LF
// is no line.
std::vector<std::string> Text_Lines(const std::string& Bytes);

// Files in the working directory: bytes on disk, by host path.
void Write(const std::string& Path, const std::string& Bytes);
std::string Read(const std::string& Path);
bool Exists(const std::string& Path);
// The regular files under Directory, as paths relative to it ("FileUser/X"),
// but the directories' lock files, which are made once and stay.
std::vector<std::string> Files_Under(const std::string& Directory);

// Fails when a work file of a rewrite was left behind in the working
// directory or in FileUser/.
void Check_No_Work_Files(const std::string& Context);

}  // namespace Fuzz_Support
