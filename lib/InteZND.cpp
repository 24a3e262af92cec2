#include "lib/InteZND.h"

#include <cstdint>

#include "platform/Failures.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Numbers.h"

namespace InteZND {

namespace {

// The range of the numbers asked: a 16-bit count, as the board's files hold them.
constexpr int Type_First = 0;
constexpr int Type_Last = 32767;

std::string Img(int Value) { return Numbers::Img(Value); }

// The typed text as a value of the 16-bit conversion; false when it is not one.
bool Converted(const std::string& Text, int& Value) {
  std::int64_t Whole = 0;
  // A number beyond 16 bits, such as 40000, counts as no integer and gets the general message
  // instead of the upper-bound one.
  if (!Numbers::Integer_Value(Text, Whole) || Whole < -32768 || Whole > 32767) return false;
  Value = static_cast<int>(Whole);
  return true;
}

}  // namespace

int Ask(const std::string& Prompt, int Default, int Lo, int Hi, int Width) {
  for (int Value : {Default, Lo, Hi})
    if (Value < Type_First || Value > Type_Last)
      throw Range_Error_Type("InteZND.Ask: value outside 0..32767");
  if (Width < 1) throw Range_Error_Type("InteZND.Ask: width below 1");

  for (;;) {
    TextZND::Put(Prompt + "(" + Img(Lo) + ".." + Img(Hi) + ") [" + Img(Default) + "]: ");
    // The buffer's length is the capacity: Width 6 admits five characters, and Width 1 admits
    // none, so Default is then the only possible answer.
    std::string Buffer(static_cast<std::size_t>(Width), '\0');
    int Last = 0;
    TextZND::Get_Line(Buffer, Last);
    // This has to come before the answer is looked at: an ended input can leave Last at 0, which
    // would pass for Enter.
    if (Console::Caller_Gone()) throw Caller_Gone_Type{};

    int Candidate = Default;
    // Lo..Hi lie inside the type, so the bound checks below also keep the
    // candidate inside it.
    if (Last > 0 && !Converted(Buffer.substr(0, static_cast<std::size_t>(Last)), Candidate)) {
      TextZND::Put_Line("Please enter an integer number between " + Img(Lo) + " and " + Img(Hi) +
                        " inclusive.");
    } else if (Candidate < Lo) {
      TextZND::Put_Line("Please enter a value greater than or equal to " + Img(Lo) + ".");
    } else if (Candidate > Hi) {
      TextZND::Put_Line("Please enter a value less than or equal to " + Img(Hi) + ".");
    } else {
      return Candidate;
    }
  }
}

std::string Image(std::int32_t Item, int Width, int Base) {
  if (Width < 1) throw Range_Error_Type("InteZND.Put: width below 1");
  if (Base < 2 || Base > 16) throw Range_Error_Type("InteZND.Put: base outside 2..16");

  // Magnitude in 64 bits so that the most negative value has one.
  std::int64_t Magnitude = Item < 0 ? -static_cast<std::int64_t>(Item) : Item;
  std::string Digits;
  // The body runs once even for 0, which gives "0".
  do {
    Digits.insert(Digits.begin(), "0123456789ABCDEF"[Magnitude % Base]);
    Magnitude /= Base;
  } while (Magnitude > 0);
  if (Base != 10) Digits = std::to_string(Base) + "#" + Digits + "#";
  // The sign goes on after the base, so -255 in base 16 becomes "-16#FF#" and needs a Width of at
  // least 7.
  if (Item < 0) Digits.insert(Digits.begin(), '-');

  // This also keeps the unsigned subtraction below from wrapping.
  if (Digits.size() > static_cast<std::size_t>(Width))
    throw Layout_Error_Type("InteZND.Put: " + Digits + " wider than " + std::to_string(Width));
  return std::string(static_cast<std::size_t>(Width) - Digits.size(), ' ') + Digits;
}

void Put(std::int32_t Item, int Width, int Base) { TextZND::Put(Image(Item, Width, Base)); }

void Put_Line(std::int32_t Item, int Width, int Base) {
  TextZND::Put_Line(Image(Item, Width, Base));
}

}  // namespace InteZND
