// Integer prompts within a range, and integers right-justified in a field.
#pragma once

#include <cstdint>
#include <string>

namespace InteZND {

// Asks for a value of the type 0..32767 within Lo..Hi: Prompt, "( 0.. 6) [ 2]: ",
// then at most Width - 1 typed characters; Enter gives Default, which is checked
// like a typed value. Wrong answers get one of three messages and the question
// again. Range_Error_Type when Default, Lo or Hi lie outside the type or Width
// is below 1; Caller_Gone_Type when the input has ended.
int Ask(const std::string& Prompt, int Default, int Lo, int Hi, int Width);

// Item right-justified in exactly Width characters; bases other than 10 as a
// based literal ("16#FF#"). Layout_Error_Type, with nothing written, when the
// image is wider than Width; Range_Error_Type for Width < 1 or Base outside 2..16.
void Put(std::int32_t Item, int Width, int Base = 10);
void Put_Line(std::int32_t Item, int Width, int Base = 10);

// The field that Put writes.
std::string Image(std::int32_t Item, int Width, int Base = 10);

}  // namespace InteZND
