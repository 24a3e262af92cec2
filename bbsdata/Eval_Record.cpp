#include "bbsdata/Eval_Record.h"

#include "lib/CharZN.h"
#include "lib/StriZN.h"
#include "platform/Failures.h"
#include "platform/Files.h"

namespace Vantorix {

// Only names that the walks list: a record of any other name could never be
// listed, rated or purged. An 8.3 name never starts with a dot, so neither
// "." nor ".." nor a lock or work file beside the records is one.
bool Is_Plain_Name(const std::string& Name) { return Files::Is_8_3(Name); }

char Column(const std::string& Line, int Column) {
  return Column >= 1 && static_cast<std::size_t>(Column) <= Line.size() ? Line[Column - 1] : ' ';
}

bool Is_Callers_Line(const std::string& Line, const std::string& Caller) {
  std::string Wanted = StriZN::Trim_Right(Caller);
  if (Wanted.size() > static_cast<std::size_t>(Name_Width)) return false;
  return StriZN::Upper_Case(StriZN::Trim_Right(Line.substr(0, Name_Width))) ==
         StriZN::Upper_Case(Wanted);
}

void Rating(const std::string& Record_Path, double& Rating_Value, int& Count) {
  if (!Rating_If_Record(Record_Path, Rating_Value, Count)) {
    Files::Reader_Type File;
    Files::Open(File, Record_Path);  // raises what the missing record is
  }
}

bool Rating_If_Record(const std::string& Record_Path, double& Rating_Value, int& Count) {
  int Votes = 0;
  int Yes = 0;
  for (int Attempt = 0; Attempt < Reading_Attempts; ++Attempt) {
    Votes = Yes = 0;
    Files::Reader_Type File;
    if (!Files::Open_If_There(File, Record_Path)) return false;
    Files::Line_Type Line;
    while (Files::Next_Line(File, Line)) {
      if (Line.Length < static_cast<std::uint64_t>(Entry_Width)) continue;
      const char Vote = CharZN::Upper_Case(Line.Head[Entry_Width - 1]);
      if (Vote != 'Y' && Vote != 'N') continue;
      if (Votes == 32767) throw Range_Error_Type("more than 32767 votes in " + Record_Path);
      ++Votes;
      if (Vote == 'Y') ++Yes;
    }
    if (Files::Still_Current(File)) break;
  }
  if (Bias_Count <= Votes)
    Rating_Value = static_cast<double>(Yes) / Votes;
  else
    Rating_Value = static_cast<double>(Yes + (Bias_Count - Votes)) / Bias_Count;
  Count = Votes;
  return true;
}

}  // namespace Vantorix
