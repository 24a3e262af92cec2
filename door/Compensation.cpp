#include "door/Compensation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "door/Settings.h"
#include "lib/ConsZND.h"
#include "lib/FloaZND.h"
#include "lib/InteZND.h"
#include "lib/MathZN.h"
#include "lib/TextZND.h"
#include "lib/TimeZN.h"

namespace Vantorix {

namespace {

constexpr std::int64_t Account_Max = 32767;  // Downloads is the account's 16-bit count

// Right-justified in Width characters, wider when the number needs it: the
// screen must never fail on a large count.
int Field(std::int64_t Number, int Width) {
  // The length counts a minus sign too: 12345 in Width 3 gets a field of 5, and -1234 also gets 5.
  return std::max(Width, static_cast<int>(std::to_string(Number).size()));
}

void Put_Whole(std::int32_t Number, int Width) { InteZND::Put(Number, Field(Number, Width)); }

void Put_Whole_Line(std::int32_t Number, int Width) {
  InteZND::Put_Line(Number, Field(Number, Width));
}

// Without uploads the downloads stand as the ratio, as if there were one upload, which avoids a
// division by zero.
double Ratio(std::int32_t Downloads, std::int32_t Uploads) {
  return Uploads != 0 ? static_cast<double>(Downloads) / Uploads : static_cast<double>(Downloads);
}

// The value is limited before it is narrowed, so a result outside 32 bits stops at the nearest
// limit instead of wrapping.
std::int32_t Clamp_32(std::int64_t Value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, INT32_MIN, INT32_MAX));
}

}  // namespace

void Compensate(WC_Type::WC_User_Type& User, DoorZND::Door_Sys_Type& Door) {
  Compensate(User, Door, TimeZN::Decompose(TimeZN::Clock_Now()).Hundredths);
}

void Compensate(WC_Type::WC_User_Type& User, DoorZND::Door_Sys_Type& Door, int Random) {
  const double Compensation = Evaluation_Compensation;

  TextZND::Put("Your old downloads...............: ");
  Put_Whole_Line(Door.Downloads, 3);
  TextZND::Put("Your uploads.....................: ");
  Put_Whole_Line(Door.Uploads, 3);
  TextZND::Put("Your old download/upload ratio...: ");
  FloaZND::Put_Line(Ratio(Door.Downloads, Door.Uploads), 2, 1, 0);
  TextZND::Put("Evaluation compensation..........: ");
  FloaZND::Put_Line(Compensation, 2, 2, 0);

  const int Whole = MathZN::Characteristic(Compensation);
  TextZND::Put("Your download compensation.......: ");
  Put_Whole_Line(Whole, 3);

  // A fraction of .995 or more rounds to 100, which no percentage exceeds;
  // 99 keeps the bonus a chance rather than a certainty.
  const int Threshold =
      std::min(99, static_cast<int>(std::nearbyint(std::fabs((Compensation - Whole) * 100.0))));
  TextZND::Put("Plus random bonus (");
  Put_Whole(Threshold, 2);
  TextZND::Put("% >= ");
  Put_Whole(Random, 2);
  TextZND::Put("%)...: ");
  int Bonus = 0;
  // Equality still pays: with Compensation 2.25 and Whole 2, Threshold is 25, so Random 25 gives a
  // Bonus of 1 and Random 26 gives 0.
  if (Random <= Threshold) Bonus = Compensation > 0.0 ? 1 : -1;
  Put_Whole_Line(Bonus, 3);

  // The account's counter decides: the door's may already disagree with it.
  const std::int64_t Total = Whole + Bonus;
  const std::int64_t Account = User.Downloads;
  if (Account > Total) {
    Door.Downloads = Clamp_32(static_cast<std::int64_t>(Door.Downloads) - Total);
    // A negative Total raises the counter, hence the upper limit: Account 32766 with Total -3
    // would be 32769 and is stored as 32767. The minimum is taken in 64 bits, before the cast.
    User.Downloads = static_cast<decltype(User.Downloads)>(std::min(Account - Total, Account_Max));
  } else {
    // An account no larger than Total ends at zero rather than below it, and the door's counter is
    // zeroed with it, whatever it held.
    Door.Downloads = 0;
    User.Downloads = 0;
  }

  TextZND::Put("Your new downloads...............: ");
  Put_Whole_Line(Door.Downloads, 3);
  TextZND::Put("Your new download/upload ratio...: ");
  FloaZND::Put_Line(Ratio(Door.Downloads, Door.Uploads), 2, 1, 0);
  TextZND::New_Line(1);
  TextZND::Put_Line("Thank you for your evaluation.");
  ConsZND::Pause("Please press ENTER to continue...");
}

}  // namespace Vantorix
