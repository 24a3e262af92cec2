/*
 * Formats header and file lines and appends them to a log in call order; line ends are added only
 * when Log_Text joins the lines.
 */
#include "tools/Log_Fixtures.h"

#include "tools/Text_Fixtures.h"

namespace Board_Fixtures {

std::string Header_Line(const std::string& Time, const std::string& User, const std::string& Rest,
                        const std::string& Date) {
  // Only the opening bracket is written here; Rest must bring the closing one, as "1] Logon" does.
  return Time + " " + User + " [" + Rest + " " + Date;
}

std::string File_Line(const std::string& Name, const std::string& Event_Word) {
  return "      * File [" + Name + "] " + Event_Word;
}

std::string Log_Date(unsigned Month, unsigned Day, unsigned Year) {
  return Two_Digits(Month) + "/" + Two_Digits(Day) + "/" + Two_Digits(Year);
}

void Add_Header(Log_Type& Log, const std::string& Time, const std::string& User,
                const std::string& Date, const std::string& Rest) {
  // Date and Rest swap places between the two parameter lists; both are strings, so a mix-up would
  // still compile.
  Log.Lines.push_back(Header_Line(Time, User, Rest, Date));
}

void Add_File(Log_Type& Log, const std::string& Name, const std::string& Event_Word) {
  Log.Lines.push_back(File_Line(Name, Event_Word));
}

void Add_Noise(Log_Type& Log, const std::string& Text) { Log.Lines.push_back(Text); }

std::string Log_Text(const Log_Type& Log) {
  std::string Text;
  for (std::size_t I = 0; I < Log.Lines.size(); ++I) {
    Text += Log.Lines[I];
    // With Last_Line_End false, lines "A" and "B" give "A\r\nB"; an empty log gives empty text
    // either way.
    if (Log.Last_Line_End || I + 1 < Log.Lines.size()) Text += Log.Line_End;
  }
  return Text;
}

}  // namespace Board_Fixtures
