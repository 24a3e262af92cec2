/*
 * Turns doubles into padded text and reads real literals back, with printf doing the rounding and
 * from_chars the conversion. The output procedures differ only in where they send what Image
 * builds, so layout and argument checks live in Image alone. Get first walks the text to find
 * where the literal ends, converts just that stretch, and sets its results only after its checks
 * have passed.
 */
#include "lib/FloaZND.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/Failures.h"
#include "lib/TextZND.h"

namespace FloaZND {

namespace {

// printf of one double with a precision.
std::string Printed(const char* Format, int Digits, double Item) {
  // The first call only measures: snprintf returns the length without the terminating NUL, so the
  // buffer has one character more and is cut back afterwards.
  int Size = std::snprintf(nullptr, 0, Format, Digits, Item);
  std::string Text(static_cast<std::size_t>(Size) + 1, '\0');
  std::snprintf(Text.data(), Text.size(), Format, Digits, Item);
  Text.resize(static_cast<std::size_t>(Size));
  return Text;
}

// "-0.00" says nothing that "0.00" does not.
void Drop_Sign_Of_Zero(std::string& Mantissa) {
  // Judged on the rounded text, not on the value: with two digits -0.004 loses its sign, while
  // -0.006 prints as -0.01 and keeps it.
  if (!Mantissa.empty() && Mantissa[0] == '-' &&
      Mantissa.find_first_of("123456789") == std::string::npos)
    Mantissa.erase(0, 1);
}

std::string Fixed(double Item, int Digits) {
  std::string Text = Printed("%.*f", Digits, Item);
  Drop_Sign_Of_Zero(Text);
  return Text;
}

// d.dddE+ee with at least Exp - 1 exponent digits.
std::string Scientific(double Item, int Digits, int Exp) {
  std::string Text = Printed("%.*E", Digits, Item);
  std::size_t E = Text.find('E');
  std::string Mantissa = Text.substr(0, E);
  Drop_Sign_Of_Zero(Mantissa);
  char Sign = Text[E + 1];
  std::string Power = Text.substr(E + 2);
  // Zeros go first because printf gives at least two exponent digits. For an all-zero power the
  // search finds nothing, and min then spares the last 0. "05" becomes "5", which Exp 3 pads back
  // to "05".
  Power.erase(0, std::min(Power.find_first_not_of('0'), Power.size() - 1));
  std::size_t Least = static_cast<std::size_t>(std::max(Exp - 1, 1));
  if (Power.size() < Least) Power.insert(0, Least - Power.size(), '0');
  return Mantissa + "E" + Sign + Power;
}

bool Is_Digit(char C) { return C >= '0' && C <= '9'; }

// Digits from I on; their count.
std::size_t Skip_Digits(const std::string& S, std::size_t& I) {
  std::size_t First = I;
  while (I < S.size() && Is_Digit(S[I])) ++I;
  return I - First;
}

[[noreturn]] void Not_A_Literal(const std::string& From) {
  throw Data_Error_Type("FloaZND.Get: no real literal in \"" + From + "\"");
}

// For a literal that from_chars finds out of range: whether it is too large
// (rather than too close to zero). Its magnitude is 10 ** Order at least.
bool Too_Large(const std::string& From, std::size_t Int_First, std::size_t Point,
               std::size_t Exp_First, std::size_t End) {
  // Order is the decimal exponent of the first nonzero digit: 2 for 250.0, -2 for 0.05.
  long Order = 0;
  std::size_t Lead = From.find_first_of("123456789", Int_First);
  if (Lead < Point)
    Order = static_cast<long>(Point - Lead) - 1;
  else
    Order = -static_cast<long>(Lead - Point);
  long Power = 0;
  for (std::size_t I = Exp_First; I < End; ++I)
    // Capped far beyond any double's exponent, so that no digit string overflows it.
    if (Is_Digit(From[I])) Power = std::min(Power * 10 + (From[I] - '0'), 1000000L);
  if (Exp_First < End && From[Exp_First] == '-') Power = -Power;
  // Out-of-range values lie far from 1, so the sign of the sum decides: 0.001E400 gives -3 + 400,
  // too large.
  return Order + Power > 0;
}

}  // namespace

std::string Image(double Item, int Fore, int Aft, int Exp) {
  if (Fore < 0 || Aft < 0 || Exp < 0)
    throw Range_Error_Type("FloaZND.Put: negative Fore, Aft or Exp");
  if (!std::isfinite(Item)) throw Range_Error_Type("FloaZND.Put: not a finite number");
  int Digits = std::max(Aft, 1);
  std::string Text = Exp == 0 ? Fixed(Item, Digits) : Scientific(Item, Digits, Exp);
  // Fore 3, Aft 2 and Exp 0 make 6 characters, so "1.50" gets two blanks in front.
  std::size_t Width = static_cast<std::size_t>(Fore) + static_cast<std::size_t>(Digits) + 1 +
                      (Exp == 0 ? 0 : static_cast<std::size_t>(Exp) + 1);
  if (Text.size() < Width) Text.insert(0, Width - Text.size(), ' ');
  return Text;
}

void Put(double Item, int Fore, int Aft, int Exp) { TextZND::Put(Image(Item, Fore, Aft, Exp)); }

void Put_Line(double Item, int Fore, int Aft, int Exp) {
  TextZND::Put_Line(Image(Item, Fore, Aft, Exp));
}

void Put(Files::Output_Type& File, double Item, int Fore, int Aft, int Exp) {
  Files::Put(File, Image(Item, Fore, Aft, Exp));
}

void Get(const std::string& From, double& Item, int& Last) {
  std::size_t I = From.find_first_not_of(" \t");
  if (I == std::string::npos) Not_A_Literal(From);
  bool Negative = false;
  if (From[I] == '+' || From[I] == '-') {
    Negative = From[I] == '-';
    ++I;
  }
  std::size_t Int_First = I;
  if (Skip_Digits(From, I) == 0 || I >= From.size() || From[I] != '.') Not_A_Literal(From);
  std::size_t Point = I++;
  if (Skip_Digits(From, I) == 0) Not_A_Literal(From);
  std::size_t Exp_First = I;
  if (I < From.size() && (From[I] == 'E' || From[I] == 'e')) {
    ++I;
    Exp_First = I;
    if (I < From.size() && (From[I] == '+' || From[I] == '-')) ++I;
    // Once an E is seen its digits are required: "1.5E" fails instead of reading as 1.5.
    if (Skip_Digits(From, I) == 0) Not_A_Literal(From);
  }
  std::size_t End = I;

  double Value = 0.0;
  // Starts behind the sign because from_chars accepts no leading plus.
  auto [Stop, Error] = std::from_chars(From.data() + Int_First, From.data() + End, Value);
  if (Error == std::errc::result_out_of_range) {
    if (Too_Large(From, Int_First, Point, Exp_First, End))
      throw Data_Error_Type("FloaZND.Get: \"" + From.substr(Int_First, End - Int_First) +
                            "\" is outside the range of double");
    Value = 0.0;
  } else if (Error != std::errc() || Stop != From.data() + End) {
    Not_A_Literal(From);
  }
  Item = Negative ? -Value : Value;
  // End is one past the literal counted from 0, which equals its last character counted from 1.
  Last = static_cast<int>(End);
}

}  // namespace FloaZND
