// The fuzz targets' entry code, shared by the libFuzzer binaries (clang, with
// the sanitizers) and by the regression test of the normal suite (g++), which
// replays every input kept in fuzz/regressions/.
//
// Each entry writes its input as the file(s) named below into a fresh scratch
// directory, runs the program's own operations on them, and checks what the
// program may never do with any input: fail other than by its declared
// failure kinds, leave work files, lose or reshape data it merely carries, or
// disagree with a plain model of the file's layout. A broken check aborts.
//
// Inputs that hold several files separate them by Fuzz_Support::Separator.
#pragma once

#include <string>
#include <vector>

namespace Fuzz_Targets {

// Door.Sys: DoorZND::Load.
void Door_Sys(const std::string& Input);
// UserRec.Bin: WC_Type::Load_User, then Save_User of what was loaded.
void User_Rec(const std::string& Input);
// MakeWild.Dat: WC_Type::Load_MakeWild and the SysOp test of option 6.
void MakeWild(const std::string& Input);
// Byte 0 (bits 0-3: the number of file areas, modulo 9; bit 4: FileArea.Dat
// exists), then
// AllFiles.Dat, Separator, FileArea.Dat: the listing job.
void All_Files(const std::string& Input);
// Activity.Log [Separator Vantorix.Log]: the scan, with an empty FileUser\.
void Activity_Log(const std::string& Input);
// Record bytes, Separator, caller's name, Separator, operation bytes:
// Find_User, Rating, Set_Vote and Update_FileUser on FileUser\FILE.ZIP.
void Records(const std::string& Input);
// Vantorix.Cfg: Read_Settings, then the screens and the credit that use them.
void Cfg(const std::string& Input);
// Vantorix.Use, Separator, record names one a line: the purge decision of one
// reading against FileZN::Scan per name, and the purge itself.
void Use_List(const std::string& Input);
// The bytes a caller types [Separator, the bytes of one more record,
// FileUser\FUZZ.ZIP], on a board with records, the SysOp as caller.
void Visit(const std::string& Input);

// The targets' names, as the fuzz/corpus/ and fuzz/regressions/ directories
// are named.
const std::vector<std::string>& Target_Names();

// Runs the named target on Input; false for an unknown name.
bool Run_Target(const std::string& Name, const std::string& Input);

}  // namespace Fuzz_Targets
