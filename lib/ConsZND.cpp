#include "lib/ConsZND.h"

#include "platform/Failures.h"
#include "lib/TextZND.h"
#include "platform/Console.h"

namespace ConsZND {

namespace {

// A prompt must not loop on, or act upon, a closed input.
void Check_Caller() {
  if (Console::Caller_Gone()) throw Caller_Gone_Type{};
}

}  // namespace

char Ask(const std::string& Prompt, char Default, const std::string& Valid_Answers,
         bool Upcase) {
  for (;;) {
    TextZND::Put(Prompt);
    if (!Valid_Answers.empty()) {
      std::string Choices = "(";
      for (std::size_t I = 0; I < Valid_Answers.size(); ++I) {
        if (I > 0) Choices += '/';
        Choices += Valid_Answers[I];
      }
      Choices += ')';
      Choices += Default != '\0' ? " " : ":  ";
      TextZND::Put(Choices);
    }
    if (Default != '\0') TextZND::Put(std::string("[") + Default + "]:  ");

    std::string Buffer(2, '\0');
    int Last = 0;
    TextZND::Get_Line(Buffer, Last);
    Check_Caller();

    char Answer = Last == 0 ? Default : Buffer[0];
    if (Upcase && Answer >= 'a' && Answer <= 'z') Answer = static_cast<char>(Answer - 'a' + 'A');
    if (Valid_Answers.empty() || Valid_Answers.find(Answer) != std::string::npos) return Answer;
  }
}

void Ask(std::string& Answer, const std::string& Prompt, const std::string& Default) {
  if (Default.size() > Answer.size())
    throw Range_Error_Type("ConsZND.Ask: default longer than the answer");
  TextZND::Put(Prompt);
  if (!Default.empty()) TextZND::Put("[" + Default + "]:  ");

  std::string Buffer(Answer.size() + 1, '\0');
  int Last = 0;
  TextZND::Get_Line(Buffer, Last);
  Check_Caller();

  std::string Given = Last == 0 ? Default : Buffer.substr(0, static_cast<std::size_t>(Last));
  Answer.replace(0, Given.size(), Given);
  Answer.replace(Given.size(), std::string::npos, Answer.size() - Given.size(), '\0');
}

void Pause(const std::string& Prompt) {
  TextZND::Put(Prompt);
  std::string Buffer(1, '\0');
  int Last = 0;
  TextZND::Get_Line(Buffer, Last);
  // A pause a hang-up ended just returns; one that an idle or time limit
  // ended ends the visit there, as the lines of the limit said.
  if (Console::Limit_Reached()) throw Caller_Gone_Type{};
}

}  // namespace ConsZND
