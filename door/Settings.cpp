#include "door/Settings.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "door/Driver.h"
#include "platform/Failures.h"
#include "lib/FloaZND.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace {

// The settings of a board whose Vantorix.Cfg gives none (the manual's defaults).
constexpr double Default_Compensation = 1.1;
constexpr int Default_Bias_Count = 30;
constexpr int Default_Idle_Limit = 5;  // minutes

// Each conversion gives false when the line holds no such setting.
bool Compensation_Of(const std::string& Line, double& Value) {
  try {
    int Last = 0;
    FloaZND::Get(Line, Value, Last);
    return true;
  } catch (const Data_Error_Type&) {
  }
  // Reached only when the real-number reading raised a data error, so a line it refuses still
  // counts when it is a whole number of 32 bits.
  std::int64_t Whole = 0;
  if (!Numbers::Integer_Value(Line, Whole) || Whole < INT32_MIN || Whole > INT32_MAX) return false;
  Value = static_cast<double>(Whole);
  return true;
}

bool Bias_Count_Of(const std::string& Line, int& Value) {
  std::int64_t Whole = 0;
  if (Numbers::Integer_Value(Line, Whole) && Whole >= 1 && Whole <= 32767) {
    Value = static_cast<int>(Whole);
    return true;
  }
  try {
    double Real = 0.0;
    int Last = 0;
    FloaZND::Get(Line, Real, Last);
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4, while 0.5 gives 0 and is refused.
    // A NaN fails both comparisons below.
    const double Nearest = std::nearbyint(Real);  // halves to even
    if (Nearest >= 1.0 && Nearest <= 32767.0) {
      Value = static_cast<int>(Nearest);
      return true;
    }
  } catch (const Data_Error_Type&) {
  }
  return false;
}

bool Idle_Limit_Of(const std::string& Line, int& Value) {
  std::int64_t Whole = 0;
  // 0 is a valid value, no limit; 60 is the last one accepted, and 61 falls back to the default.
  if (!Numbers::Integer_Value(Line, Whole) || Whole < 0 || Whole > 60) return false;
  Value = static_cast<int>(Whole);
  return true;
}

// The next line, or "" for a line too long to be a setting.
bool Next_Setting(Files::Reader_Type& File, std::string& Text) {
  Files::Line_Type Line;
  if (!Files::Next_Line(File, Line)) return false;
  Text = Line.Whole() ? Line.Head : "";
  return true;
}

// Default is only the wording for the log, so the literals passed here must change together with
// the constants above.
void Note_Default(int Number, const std::string& Text, const std::string& Default) {
  Sysop_Log::Note("setting: line " + std::to_string(Number) + " of " + Cfg_Name + " (\"" + Text +
                  "\") holds no valid value; the default " + Default + " is used");
}

}  // namespace

void Read_Settings() {
  // Set before the file is opened: a file that ends early leaves its remaining settings at these
  // values, without a note.
  Evaluation_Compensation = Default_Compensation;
  Bias_Count = Default_Bias_Count;
  Idle_Limit_Minutes = Default_Idle_Limit;
  try {
    Files::Reader_Type File;
    Files::Open(File, Cfg_Name);
    std::string Text;
    Next_Setting(File, Text);
    if (Next_Setting(File, Text) && !Compensation_Of(Text, Evaluation_Compensation)) {
      // The conversion writes straight into the setting, so the default is put back in case a
      // refused line changed it.
      Evaluation_Compensation = Default_Compensation;
      Note_Default(2, Text, "1.1");
    }
    if (Next_Setting(File, Text) && !Bias_Count_Of(Text, Bias_Count)) {
      Bias_Count = Default_Bias_Count;
      Note_Default(3, Text, "30");
    }
    if (Next_Setting(File, Text) && !Idle_Limit_Of(Text, Idle_Limit_Minutes)) {
      Idle_Limit_Minutes = Default_Idle_Limit;
      Note_Default(4, Text, "5 minutes");
    }
  } catch (const Failure_Type& Failure) {
    // Settings already accepted are dropped too, so a failure halfway never leaves a mix of read
    // values and defaults.
    Evaluation_Compensation = Default_Compensation;
    Bias_Count = Default_Bias_Count;
    Idle_Limit_Minutes = Default_Idle_Limit;
    Sysop_Log::Failed("reading the settings; the defaults are used", Failure);
  }
}

}  // namespace Vantorix
