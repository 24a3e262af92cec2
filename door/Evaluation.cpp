/*
 * Takes a caller's vote on one file, from asking its name to storing the answer and crediting a
 * first vote. Evaluate_File runs the steps in order, and each check that fails returns to the menu
 * before a vote is written. The record is read through Find_User and changed through Set_Vote,
 * while Compensate changes the counters of User and Door in memory. Writing the account back to
 * disk is left to the driver.
 */
#include "door/Evaluation.h"

#include "door/Compensation.h"
#include "door/Driver.h"
#include "door/Records.h"
#include "lib/ConsZND.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"
#include "platform/Console.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace {

constexpr std::size_t File_Name_Width = 12;  // an 8.3 name: eight, a dot and three
const std::string Pause_Prompt = "Please press ENTER to continue...";

std::string Asked_File_Name(const std::string& Selected) {
  std::string Answer(File_Name_Width, '\0');
  if (Selected.empty()) {
    TextZND::Put_Line("Option 2 will automatically select a file for you to evaluate.");
    ConsZND::Ask(Answer, "Please enter the name of the downloaded file:  ", "");
  } else {
    ConsZND::Ask(Answer, "Please enter the name of the downloaded file ", Selected);
  }
  // Trimmed and in capitals, so the name can be compared with the trimmed selection and used as a
  // record's file name.
  return StriZN::Trim_Right(StriZN::Upper_Case(Answer));
}

void Explain_Answers() {
  TextZND::New_Line(1);
  TextZND::Put_Line("Y = Yes, I personally found this file to be worth downloading.");
  TextZND::Put_Line("N = No, this file was not worth downloading to me.");
  TextZND::Put_Line("A = Abstain, I do not wish to decide at this time.");
  TextZND::New_Line(1);
  TextZND::Put_Line("It is better to answer \"No\" than \"Abstain\".");
  TextZND::Put_Line("Even trivial reasons for voting \"No\" are better than");
  TextZND::Put_Line("no evaluation (abstaining).  You can always change your");
  TextZND::Put_Line("evaluation later if you change your mind.");
  TextZND::New_Line(1);
}

}  // namespace

void Evaluate_File(std::string& Selected_File, WC_Type::WC_User_Type& User,
                   DoorZND::Door_Sys_Type& Door) {
  const std::string Selected = StriZN::Trim_Right(Selected_File);
  const std::string File_Name = Asked_File_Name(Selected);
  if (File_Name.empty()) return;
  // The selection is used up once it is named, even if the search below finds no record. Naming
  // another file keeps it as the next default.
  if (File_Name == Selected) Selected_File = std::string(File_Name_Width, '\0');

  TextZND::Put_Line("Searching for record of \"" + File_Name + "\"...");
  Console::Flush();  // a job's line is seen when the job begins
  const std::string Caller = StriZN::Trim_Right(Door.Name_Full);
  // These initial values also serve a name that is not plain: the lookup is skipped and the name
  // is reported as not found.
  bool Record_Found = false;
  bool Downloaded = false;
  char Vote = ' ';
  // A name that is not plain could reach outside FileUser\: it names no record.
  if (Is_Plain_Name(File_Name)) Find_User(File_Name, Caller, Record_Found, Downloaded, Vote);
  if (!Record_Found) {
    TextZND::Put_Line(File_Name + " could not be found.  Please check the spelling.");
    ConsZND::Pause(Pause_Prompt);
    return;
  }
  if (!Downloaded) {
    TextZND::Put_Line("You have not previously downloaded " + File_Name + ".");
    TextZND::Put_Line("Please choose a file which you have downloaded.");
    ConsZND::Pause(Pause_Prompt);
    return;
  }

  // Only the capitals count as a vote given here; anything else in the column
  // (a blank after a new download) leaves the next Yes or No a first vote.
  const bool First_Vote = Vote != 'Y' && Vote != 'N' && Vote != 'A';
  const char Default = Vote == 'Y' || Vote == 'N' ? Vote : 'A';
  Explain_Answers();
  const char Answer =
      ConsZND::Ask("Did you find this file personally worth downloading? ", Default, "YNA", true);
  // Abstaining without an earlier vote stores nothing, so a later Yes still counts as the first. A
  // Yes changed to Abstain is stored as A, and a later No then earns nothing.
  if (Answer == Default) return;
  // Stored before the credit, so a failure raised here leaves the counters as they were.
  Set_Vote(FileUser_Dir + File_Name, Caller, Answer);
  const auto Before = User.Downloads;
  // A first vote has A as its default, so past the return above its answer is Y or N, and
  // abstaining is never paid.
  if (First_Vote) Compensate(User, Door);
  Sysop_Log::Note("vote: " + Caller + " voted " + std::string(1, Answer) + " on " + File_Name +
                  (First_Vote ? "; first vote credited, downloads " : "; downloads ") + std::to_string(Before) +
                  " -> " + std::to_string(User.Downloads));
}

}  // namespace Vantorix
