// Console text output and line input: every screen line goes through here.
// The line end is LF CR. Output is gathered by Console::Write into large
// writes, made before the door reads, polls, sleeps or ends (and at the next
// output once the oldest byte waited 50 ms); a write error is ignored.
#pragma once

#include <string>

namespace TextZND {

void Put(char Item);
void Put(const std::string& Item);
void Put_Line(const std::string& Item);
// Item as Put_Line writes it: followed by the line end (for a job that works
// out its console lines ahead of the work they report).
std::string Line(const std::string& Item);
void New_Line(int Count = 1);

// Reads one edited line into Item, whose length is the capacity (Item.size() - 1
// characters can be typed), then writes LF CR. The n typed characters replace
// Item's first n positions, the rest keep their contents; Last := n (strings are
// indexed from 1). At end of input the line holds what was typed so far and
// Console::Caller_Gone() tells the prompts above that the caller is gone.
void Get_Line(std::string& Item, int& Last);

}  // namespace TextZND
