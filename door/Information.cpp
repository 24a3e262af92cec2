/*
 * Prints a fixed introduction and the two settings, then waits for ENTER so that the text can be
 * read before the menu is drawn again. It changes nothing; the driver calls Read_Settings before
 * the menu opens.
 */
#include "door/Information.h"

#include "door/Driver.h"
#include "door/Settings.h"
#include "lib/ConsZND.h"
#include "lib/FloaZND.h"
#include "lib/TextZND.h"
#include "platform/Numbers.h"

namespace Vantorix {

void Product_Information() {
  TextZND::Put_Line(Banner);
  TextZND::New_Line(1);
  TextZND::Put_Line("By evaluating files that we have downloaded, we can");
  TextZND::Put_Line("minimize our time downloading undesirable files,");
  TextZND::Put_Line("provide feedback as to which files should be kept,");
  TextZND::Put_Line("and quantify the contributions of the users.");
  TextZND::Put_Line("Vantorix is a tool for the age of information overload.");
  TextZND::New_Line(1);
  TextZND::Put("SETTINGS ");
  TextZND::Put_Line("as set by the SysOp in " + Cfg_Name);
  TextZND::New_Line(1);
  TextZND::Put("Evaluation compensation...:  ");
  FloaZND::Put_Line(Evaluation_Compensation, 0, 2, 0);
  // Put leaves the line open, so the New_Line that follows ends this line and adds no blank one.
  TextZND::Put("Bias Count................: " + Numbers::Img(Bias_Count));
  TextZND::New_Line(1);
  ConsZND::Pause("Please press ENTER to continue...");
}

}  // namespace Vantorix
