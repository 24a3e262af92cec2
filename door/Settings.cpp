#include "door/Settings.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "door/Driver.h"
#include "platform/Failures.h"
#include "lib/FloaZND.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace Vantorix {

namespace {

constexpr double Default_Compensation = 1.1;
constexpr int Default_Bias_Count = 30;

double Compensation_Of(const std::string& Line) {
  try {
    double Value = 0.0;
    int Last = 0;
    FloaZND::Get(Line, Value, Last);
    return Value;
  } catch (const Data_Error_Type&) {
  }
  std::int64_t Whole = 0;
  if (Numbers::Integer_Value(Line, Whole) && Whole >= INT32_MIN && Whole <= INT32_MAX)
    return static_cast<double>(Whole);
  return Default_Compensation;
}

int Bias_Count_Of(const std::string& Line) {
  std::int64_t Whole = 0;
  if (Numbers::Integer_Value(Line, Whole) && Whole >= 1 && Whole <= 32767)
    return static_cast<int>(Whole);
  try {
    double Value = 0.0;
    int Last = 0;
    FloaZND::Get(Line, Value, Last);
    double Nearest = std::nearbyint(Value);  // halves to even
    if (Nearest >= 1.0 && Nearest <= 32767.0) return static_cast<int>(Nearest);
  } catch (const Data_Error_Type&) {
  }
  return Default_Bias_Count;
}

// The next line, or "" for a line too long to be a setting.
bool Next_Setting(Files::Text_File_Type& File, std::string& Text) {
  Files::Line_Type Line;
  if (!Files::Next_Line(File, Line)) return false;
  Text = Line.Whole() ? Line.Head : "";
  return true;
}

}  // namespace

void Read_Settings() {
  try {
    Files::Text_File_Type File;
    Files::Open(File, Cfg_Name);
    std::string Text;
    Next_Setting(File, Text);
    if (Next_Setting(File, Text)) Evaluation_Compensation = Compensation_Of(Text);
    if (Next_Setting(File, Text)) Bias_Count = Bias_Count_Of(Text);
  } catch (...) {
    Evaluation_Compensation = Default_Compensation;
    Bias_Count = Default_Bias_Count;
  }
}

}  // namespace Vantorix
