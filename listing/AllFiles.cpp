/*
 * Runs the listing job in stages that hand work over through files on disk. One indexing pass over
 * the database notes record positions per area, each area then becomes a sorted work file, and the
 * report joins these into AllFiles.Txt. Failures travel as exceptions up to Generate, which turns
 * them into a log line and a false result.
 */
#include "listing/AllFiles.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "bbsdata/WC_Type.h"
#include "lib/StriZN.h"
#include "listing/Extract.h"
#include "listing/Report.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/Failures.h"
#include "platform/Sysop_Log.h"

namespace AllFiles {

void Stop_If_Asked() {
  if (Console::Caller_Gone()) throw Stopped_Type("stopped by SIGHUP or SIGTERM, or its console stopped taking output");
}

void Build_Listing(Tally_Type& Tally) {
  Console::Std_Put("Loading MakeWild.Dat...");
  WC_Type::WC_MakeWild_Type Config;
  try {
    WC_Type::Load_MakeWild(Config);
  } catch (...) {
    Console::Std_Put_Line("A copy of MakeWild.Dat is not in the working directory.");
    throw;
  }
  const int Area_Count = Config.MaxFileAreas;
  Console::Std_Put("MaxFileAreas: ");
  WC_Type::Put_Line(Config.MaxFileAreas);
  // With no areas the index is skipped, and Write_Report then raises Range_Error_Type, so the job
  // ends as a failure.
  if (Area_Count >= 1) {
    File_Index_Type Index;
    Index_Files(Area_Count, Index);
    for (int Area = 1; Area <= Area_Count; ++Area) {
      Stop_If_Asked();
      // Takes the area's offsets out of Index, so a second call for the same area would write an
      // empty work file.
      Extract_Area(Area, Index, Tally);
      Sort_Area(Area);
    }
  }
  const std::string Telephone = StriZN::Trim_Right(WC_Type::Convert_Text(Config.Phone));
  const std::string BBS_Name = StriZN::Trim_Right(WC_Type::Convert_Text(Config.BBSName));
  Write_Report(Area_Count, BBS_Name, Telephone);
}

bool Generate() {
  const auto Started = std::chrono::steady_clock::now();
  // Declared outside the try, so the count survives a failure.
  Tally_Type Tally;
  std::string Outcome = "completed";
  try {
    Build_Listing(Tally);
  } catch (...) {
    Sysop_Log::Failed("listing");
    Outcome = "could not be finished; the last complete AllFiles.Txt stays";
    // Whatever failed, the maintenance run goes on as after a finished listing.
    Console::Std_Put_Line("AllFiles.Txt could not be finished.");
    Console::Std_Put_Line("Delaying 5 seconds before returning...");
    Clock::Delay(5.0);
  }
  char Seconds[32];
  std::snprintf(Seconds, sizeof Seconds, "%.2f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count());
  Sysop_Log::Note("listing: " + std::to_string(Tally.Files_Listed) + " files listed in " + Seconds + " s; " + Outcome);
  // Outcome doubles as the success flag: this text must match its initial value.
  return Outcome == "completed";
}

}  // namespace AllFiles
