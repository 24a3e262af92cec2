// The caller's prompts: a one-character choice, a text answer with a default,
// and the pause that ends every screen. Prompts carry their own trailing blank.
#pragma once

#include <string>

namespace ConsZND {

// Shows Prompt, "(Y/N/A)" built from Valid_Answers and "[D]:  " for a Default
// other than NUL, and reads one character; Enter gives Default. With Upcase,
// a-z become capitals. An answer outside a non-empty Valid_Answers repeats the
// whole prompt without a message. Caller_Gone_Type when the input has ended.
char Ask(const std::string& Prompt, char Default, const std::string& Valid_Answers,
         bool Upcase);

// Shows Prompt and "[Default]:  " for a non-empty Default, and reads up to
// Answer.size() characters into Answer; Enter alone gives Default. The rest of
// Answer is NUL. Range_Error_Type (before anything is shown) when Default is
// longer than Answer; Caller_Gone_Type when the input has ended.
void Ask(std::string& Answer, const std::string& Prompt, const std::string& Default);

// Shows Prompt and waits for Enter; the next output starts on a new line.
// Returns at once when the caller is gone.
void Pause(const std::string& Prompt);

}  // namespace ConsZND
