/*
 * Runs the caller's visit as a loop that draws the menu, asks for an option, runs it and picks the
 * default for the next round. Those defaults form a path, so that a caller who just presses ENTER
 * is led from listing to evaluating, resorting, viewing the ratings and quitting. User and Door
 * are passed through by reference, so credits earned in an option are still there when the driver
 * saves the account.
 */
#include "door/Menu.h"

#include <string>

#include "door/Driver.h"
#include "door/Evaluation.h"
#include "door/Information.h"
#include "door/Purge.h"
#include "door/Rating_List.h"
#include "door/Unevaluated.h"
#include "lib/ConsZND.h"
#include "platform/Failures.h"
#include "lib/InteZND.h"
#include "lib/StriZN.h"
#include "lib/TextZND.h"

namespace Vantorix {

namespace {

// The numbers in this text must agree with the cases in Menu and with the range 0 to 6 given to
// Ask.
const char* const Menu_Box[] = {
    "*-------------------------------------------------------------------------*",
    "|  0:  (Users) Quit                                                       |",
    "|  1:  (Users) Product Information                                        |",
    "|  2:  (Users) List files that you have downloaded but not yet evaluated  |",
    "|  3:  (Users) Evaluate a file that you have downloaded                   |",
    "|  4:  (Users) Resort the file evaluation records                         |",
    "|  5:  (Users) List all files sorted by rating                            |",
    "|  6:  (SysOp) Purge file records not in Vantorix.Use                     |",
    "*-------------------------------------------------------------------------*",
};

void Show_Menu() {
  TextZND::New_Line(2);
  TextZND::Put_Line(Banner);
  TextZND::New_Line(1);
  TextZND::Put_Line("Quick start for beginners:  just press ENTER to accept the");
  TextZND::Put_Line("default option given in the brackets ([]).");
  TextZND::New_Line(1);
  for (const char* Line : Menu_Box) TextZND::Put_Line(Line);
  TextZND::New_Line(1);
}

// Option 6 deletes records, so it is the SysOp's alone.
void Purge_If_Sysop(const DoorZND::Door_Sys_Type& Door) {
  // The check is made anew each time the option is chosen, and a MakeWild.Dat that cannot be read
  // counts as a refusal.
  if (Caller_Is_Sysop(Door)) {
    Purge();
  } else {
    TextZND::Put_Line("Option 6 is reserved for the SysOp.");
    ConsZND::Pause("Please press ENTER to continue...");
  }
}

}  // namespace

void Menu(WC_Type::WC_User_Type& User, DoorZND::Door_Sys_Type& Door) {
  int Default_Option = 2;
  // Declared outside the loop so that the file picked by option 2 is still known when option 3
  // runs.
  std::string Selected_File(12, '\0');
  try {
    for (;;) {
      Show_Menu();
      const int Option = InteZND::Ask("Please enter your option ", Default_Option, 0, 6, 6);
      TextZND::New_Line(1);
      switch (Option) {
        case 0:
          return;
        case 1:
          Product_Information();
          Default_Option = 2;
          break;
        case 2:
          List_Unevaluated(StriZN::Upper_Case(StriZN::Trim_Right(Door.Name_Full)), Selected_File);
          // With a file selected, ENTER goes on to evaluate it; with none, it skips to the resort.
          Default_Option = StriZN::Trim_Right(Selected_File).empty() ? 4 : 3;
          break;
        case 3:
          Evaluate_File(Selected_File, User, Door);
          // Set even when no vote was stored, so ENTER leads back to the list for the next file.
          Default_Option = 2;
          break;
        case 4:
          Resort();
          // Resort rebuilds the sorted list that option 5 displays, so that is the natural next
          // step.
          Default_Option = 5;
          break;
        case 5:
          // A page length of 0 lists without paging.
          List_By_Rating(User.LinesPerPage);
          // The list ends the path: ENTER now quits.
          Default_Option = 0;
          break;
        case 6:
          Purge_If_Sysop(Door);
          // A purge deletes records but leaves the sorted list as it was, so a resort is offered
          // next; a refused caller gets the same default.
          Default_Option = 4;
          break;
      }
    }
  } catch (const Caller_Gone_Type&) {
    // The caller hung up: end the visit as option 0 does, so that the
    // credits already earned are saved.
  }
}

}  // namespace Vantorix
